/*
 * Makes test workbooks by writing a flat spreadsheet document or CSV text into a folder and having
 * the spreadsheet program, run headless through the shell, convert it to xls or xlsx. Text,
 * Number, Formula, Merged and Empty return cell XML fragments, Row joins them, and Workbook wraps
 * rows in named tables under a fixed date style before writing the file. Both builders end in
 * Convert, which returns the output path, or an empty text when the command fails or leaves no
 * file.
 */
#include "OfficeTesting.h"


#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace OfficeTesting {

namespace {

// Escapes the characters that would break element text or a double-quoted attribute; every other
// byte, UTF-8 included, passes through unchanged.
std::string Escaped(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

void Write(const std::string& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The program converts the file into the folder "lo" beside it.
std::string Convert(const std::string& dir, const std::string& name, const std::string& source,
                    const std::string& format, const std::string& options)
{
    const std::string filter = format == "xlsx" ? "xlsx:Calc MS Excel 2007 XML" : "xls:MS Excel 97";
    const std::string out = dir + "/lo/" + name + "." + format;
    // Removes any output left by an earlier run, so the exists check below cannot mistake a stale
    // file for this conversion's result.
    std::filesystem::remove(out);
    // cd lets the relative source name resolve, and HOME pointing at dir gives the program a
    // private profile there. timeout ends a hung conversion with a nonzero status, which turns
    // into an empty result.
    const std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' timeout 120 soffice --headless " + options +
                            " --convert-to '" + filter + "' --outdir '" + dir + "/lo' '" + source +
                            "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return std::string();
    return std::filesystem::exists(out) ? out : std::string();
}

}  // namespace

std::string Text(const std::string& text)
{
    return "<table:table-cell office:value-type=\"string\"><text:p>" + Escaped(text) + "</text:p></table:table-cell>";
}

std::string Number(double value)
{
    char b[64];
    // Seventeen significant digits carry a double back exactly, so 0.1 is written as
    // 0.10000000000000001.
    std::snprintf(b, sizeof b, "%.17g", value);
    return std::string("<table:table-cell office:value-type=\"float\" office:value=\"") + b + "\"/>";
}

std::string Formula(const std::string& formula, bool asDate)
{
    // The "of:" prefix marks the formula's notation. Style ce1 refers to date style N1, so the
    // computed value shows as yyyy-mm-dd.
    return std::string("<table:table-cell") + (asDate ? " table:style-name=\"ce1\"" : "") + " table:formula=\"of:" +
           Escaped(formula) + "\"/>";
}

std::string Merged(const std::string& text, int columns)
{
    std::string cell = "<table:table-cell table:number-columns-spanned=\"" + std::to_string(columns) +
                       "\" office:value-type=\"string\"><text:p>" + Escaped(text) + "</text:p></table:table-cell>";
    // Each spanned column after the first needs a covered cell to hold its place, so 3 columns
    // give one spanning cell and two covered ones. A count of 1 or less adds none.
    for (int i = 1; i < columns; ++i) cell += "<table:covered-table-cell/>";
    return cell;
}

std::string Empty() { return "<table:table-cell/>"; }

std::string Row(const std::vector<std::string>& cells)
{
    std::string row = "<table:table-row>";
    for (const std::string& c : cells) row += c;
    return row + "</table:table-row>\n";
}

std::string Workbook(const std::string& dir, const std::string& name, const std::vector<TSheet>& sheets,
                     const std::string& format, const std::string& nullDate)
{
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
        "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n"
        "<office:automatic-styles>"
        "<number:date-style style:name=\"N1\"><number:year number:style=\"long\"/><number:text>-</number:text>"
        "<number:month number:style=\"long\"/><number:text>-</number:text><number:day number:style=\"long\"/>"
        "</number:date-style>"
        "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N1\"/>"
        "</office:automatic-styles>\n<office:body><office:spreadsheet>\n";
    // The calculation settings come before the tables, so the null date holds for every sheet's
    // date values.
    if (!nullDate.empty())
        doc += "<table:calculation-settings><table:null-date table:date-value=\"" + nullDate +
               "\"/></table:calculation-settings>\n";
    for (const TSheet& s : sheets) {
        doc += "<table:table table:name=\"" + Escaped(s.Name) + "\">\n";
        for (const std::string& r : s.Rows) doc += r;
        doc += "</table:table>\n";
    }
    doc += "</office:spreadsheet></office:body></office:document>\n";
    Write(dir + "/" + name + ".fods", doc);
    // The source is passed as a bare name, because the command first changes into dir.
    return Convert(dir, name, name + ".fods", format, "");
}

std::string WorkbookFromCsv(const std::string& dir, const std::string& name, const std::string& csv,
                            const std::string& format, bool formulas)
{
    Write(dir + "/" + name + ".csv", csv);
    // With formulas the program keeps "=..." as a formula (the last option)
    // and saves it without computing it.
    return Convert(dir, name, name + ".csv", format,
                   formulas ? "--infilter=CSV:44,34,76,1,,1033,false,false,false,false,false,0,true"
                            : "--infilter=CSV:44,34,76,1");
}

}  // namespace OfficeTesting
