// The exporters' and importers' walks over the grid, the text, CSV and
// VCLDBIF formats, and the clipboard routines.
#include "DBGridEhImpExp.h"

#include "Clipbrd.h"
#include "Exceptions.h"
#include "Forms.h"
#include "HostServices.h"
#include "Streams.h"
#include "SysUtils.h"
#include "TextUtils.h"

#include <climits>
#include <cmath>
#include <cstring>

// The registrations pair each exporter and importer class with its base; MakeFor below relies on
// that lineage when it checks InheritsFrom against TDBGridEhExport or TDBGridEhImport.
QZ_CLASS_IMPL(TDBGridEhExport, TObject)
QZ_CLASS_IMPL(TDBGridEhExportAsText, TDBGridEhExport)
QZ_CLASS_IMPL(TDBGridEhExportAsCSV, TDBGridEhExportAsText)
QZ_CLASS_IMPL(TDBGridEhExportAsVCLDBIF, TDBGridEhExport)
QZ_CLASS_IMPL(TDBGridEhImport, TObject)
QZ_CLASS_IMPL(TDBGridEhImportAsText, TDBGridEhImport)
QZ_CLASS_IMPL(TDBGridEhImportAsVCLDBIF, TDBGridEhImport)

namespace {

TDataSet* GridDataSet(TCustomDBGridEh* grid)
{
    // Yields null when there is no grid or no data link, so callers that only read, such as
    // FooterField and GridDelete, may carry on without a data set.
    if (!grid || !grid->DataLink()) return nullptr;
    return grid->DataLink()->DataSet();
}

TDataSet* ActiveGridDataSet(TCustomDBGridEh* grid)
{
    TDataSet* ds = GridDataSet(grid);
    // Unlike GridDataSet, a missing or closed data set is an error here: exports and imports throw
    // before touching the cursor.
    if (!ds || !ds->Active()) throw EInvalidGridOperation(DBConsts::SDataSetClosed);
    return ds;
}

// Disables the data set's controls for the lifetime of the guard.
struct TControlsOff {
    TDataSet* DataSet;
    // A null data set is allowed and makes the guard do nothing; GridCopy passes GridDataSet's
    // result, which may be null.
    explicit TControlsOff(TDataSet* ds) : DataSet(ds) { if (DataSet) DataSet->DisableControls(); }
    ~TControlsOff() { if (DataSet) DataSet->EnableControls(); }
    // Copying is deleted so that EnableControls runs exactly once for each DisableControls.
    TControlsOff(const TControlsOff&) = delete;
    TControlsOff& operator=(const TControlsOff&) = delete;
};

// Collects the visible columns from collection index first onwards; a negative first, such as a
// SelectedIndex of -1, starts at 0. Example: with five columns, first = 2 and column 3 hidden, the
// list holds columns 2 and 4.
TColumnsEhList VisibleColumnsFrom(TCustomDBGridEh* grid, int first)
{
    TColumnsEhList list;
    TDBGridColumnsEh* cols = grid->Columns();
    for (int i = std::max(first, 0); i < cols->Count(); ++i)
        if (cols->Items(i)->Visible()) list.push_back(cols->Items(i));
    return list;
}

// The shown columns of the selected rectangle, in collection order.
TColumnsEhList RectColumns(TCustomDBGridEh* grid)
{
    TColumnsEhList list;
    TDBGridEhSelectionRect* r = grid->Selection()->SelectedRect();
    TDBGridColumnsEh* cols = grid->Columns();
    // The loop is bounded by both the rectangle's right index and the column count, so a rectangle
    // reaching past the collection stops at its last column.
    for (int i = std::max(r->LeftColumnIndex(), 0); i <= r->RightColumnIndex() && i < cols->Count(); ++i)
        if (cols->Items(i)->Visible()) list.push_back(cols->Items(i));
    return list;
}

// Visits the selected rectangle's records from its top row to its bottom row.
void ForRectRows(TCustomDBGridEh* grid, TDataSet* ds, const std::function<void()>& visit)
{
    TDBGridEhSelectionRect* r = grid->Selection()->SelectedRect();
    TBookmarkStr bottom = r->BottomRow();
    ds->GotoBookmark(r->TopRow());
    // The visit runs before the bottom test, so the top row is always visited and the bottom row
    // is included; Eof ends the walk if the bottom bookmark is never met.
    for (;;) {
        visit();
        if (ds->CompareBookmarks(ds->Bookmark(), bottom) == 0) break;
        ds->Next();
        if (ds->Eof()) break;
    }
}

// Visits the selected records in the list's order, skipping ones that are gone.
void ForSelectedRows(TCustomDBGridEh* grid, TDataSet* ds, const std::function<void()>& visit)
{
    TBookmarkListEh* rows = grid->Selection()->Rows();
    std::vector<TBookmarkStr> marks;
    // The bookmarks are copied first, so the walk uses the selection as it was when it began,
    // whatever visit does to the list.
    for (int i = 0; i < rows->Count(); ++i) marks.push_back(rows->Items(i));
    for (const TBookmarkStr& b : marks) {
        // Bookmarks whose records are no longer valid are skipped silently.
        if (!ds->BookmarkValid(b)) continue;
        ds->GotoBookmark(b);
        visit();
    }
}

// The field a cell's value goes to: the column's field, or for a lookup
// field the data-set field named by its KeyFields (null when none).
TField* CellTargetField(TColumnEh* column)
{
    TField* f = column ? column->Field() : nullptr;
    if (f && f->Lookup()) {
        // A lookup with no KeyFields or no data set gives null, and callers then skip the cell or
        // write an empty VCLDBIF value.
        if (f->KeyFields().empty() || !f->DataSet()) return nullptr;
        return f->DataSet()->FieldByName(f->KeyFields());
    }
    return f;
}

bool IsIntegerType(TFieldType t)
{
    // ftLargeint is left out; the footer code tests it separately next to this check.
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc;
}

template <class T> void PutLE(std::string& out, T v)
{
    // Appends sizeof(T) bytes of v in memory order: four for int32_t and eight for double, the
    // sizes the VCLDBIF reader reads back.
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));   // the platforms we build for are little-endian
    out.append(reinterpret_cast<const char*>(b), sizeof(T));
}

bool IsTextType(TFieldType t)
{
    // The types whose binary-tagged VCLDBIF strings are still converted from 8-bit text on import;
    // see TDBGridEhImportAsVCLDBIF::ReadCell.
    switch (t) {
    case ftString: case ftFixedChar: case ftWideString: case ftMemo: case ftFmtMemo: case ftOraClob:
    case ftGuid:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- export ---------------------------------------------------------------------------------

TDBGridEhExport::TDBGridEhExport() = default;
TDBGridEhExport::~TDBGridEhExport() = default;

void TDBGridEhExport::WriteBytes(const std::string& bytes)
{
    // An empty string writes nothing, so an empty cell adds no bytes beyond its separators.
    if (!bytes.empty()) FStream->WriteBuffer(bytes.data(), int(bytes.size()));
}

// Every piece of text leaves as 8-bit text: the UTF-8 string is converted to GBK before it reaches
// the stream.
void TDBGridEhExport::WriteText(const std::string& utf8) { WriteBytes(Utf8ToGbk(utf8)); }

// Order of calls: header, optional title row, one data row per visited record with its footer
// totals added right after, one row per footer, then the trailer; subclasses fill in these steps.
void TDBGridEhExport::ExportStream(TStream* stream, bool exportAll)
{
    FStream = stream;
    TCustomDBGridEh* g = FDBGrid;
    // No grid or an empty selection writes nothing at all, not even the header or trailer.
    if (!g) return;
    // exportAll forces gstAll, which falls to the default branches: all visible columns and every
    // record from First to Eof.
    TDBGridEhSelectionType kind = exportAll ? gstAll : g->Selection()->SelectionType();
    if (kind == gstNon) return;
    TDataSet* ds = ActiveGridDataSet(g);
    {
        // Controls stay disabled while the cursor walks the records; the guard's scope closes
        // before WriteTrailer, so they are enabled again even when an exception leaves the block.
        TControlsOff off(ds);
        g->SaveViewPosition();
        try {
            switch (kind) {
            case gstRectangle: FExportColumns = RectColumns(g); break;
            case gstColumns: FExportColumns = g->Selection()->SelectedColumns()->List(); break;
            default: FExportColumns = g->VisibleColumns(); break;
            }
            int footers = g->FooterRowCount();
            // One running total per footer row and exported column, indexed c + r * columns; with
            // 3 columns and 2 footer rows there are 6 slots, and row 1, column 2 uses slot 5.
            FFooterTotals.assign(size_t(footers) * FExportColumns.size(), 0);
            FTotalOverflow.assign(FFooterTotals.size(), false);
            WriteHeader();
            if (g->Options().Contains(dgTitles)) WriteTitleRow(FExportColumns);
            // Each visited record writes a data row and then adds its values to the footer totals.
            auto row = [this] {
                WriteDataRow(FExportColumns);
                AccumulateFooters();
            };
            if (kind == gstRecordBookmarks) {
                ForSelectedRows(g, ds, row);
            } else if (kind == gstRectangle) {
                ForRectRows(g, ds, row);
            } else {
                // The default branch covers gstAll and any other kind: every record of the data
                // set.
                for (ds->First(); !ds->Eof(); ds->Next()) row();
            }
            // Footer rows come after all data rows, so their sums and counts cover only the
            // records this export visited.
            for (int i = 0; i < footers; ++i) WriteFooterRow(FExportColumns, i);
        } catch (...) {
            // A failing restore is swallowed so that the original exception is the one rethrown.
            try { g->RestoreViewPosition(); } catch (...) {}
            throw;
        }
        g->RestoreViewPosition();
    }
    WriteTrailer();
}

void TDBGridEhExport::ExportFile(const std::string& fileName, bool exportAll)
{
    SaveFileWhole(fileName, [&](TStream* s) { ExportStream(s, exportAll); });
}

void TDBGridEhExport::WriteDataRow(const TColumnsEhList& columns)
{
    // Each column starts from a fresh copy of its own font, so changes made for one cell do not
    // leak into the next; FColCellParams is one member reused for every cell and p.Font points at
    // this local font only during the call.
    TFont font;
    TCustomDBGridEh* g = FDBGrid;
    for (TColumnEh* c : columns) {
        font.Assign(c->Font());
        TDBGridEhExportCellParams& p = FColCellParams;
        c->FillCellParams(&p);
        p.Font = &font;
        // The grid's event sees a default draw state and may change the font and background before
        // the column's own DoGetCellParams runs.
        if (g->OnGetCellParams) g->OnGetCellParams(g, c, &font, p.Background, TGridDrawState());
        c->DoGetCellParams(false, &p);
        WriteDataValue(c, p);
    }
}

TField* TDBGridEhExport::FooterField(TColumnEh* column, int footerRow) const
{
    TDataSet* ds = GridDataSet(FDBGrid);
    if (!ds) return nullptr;
    TColumnFooterEh* f = column->FooterForRow(footerRow);
    // The footer's own FieldName wins; an empty one falls back to the column's field name, and a
    // name the data set lacks gives null.
    const std::string& name = f->FieldName().empty() ? column->FieldName() : f->FieldName();
    return name.empty() ? nullptr : ds->FindField(name);
}

// Totals are fixed-point with four decimals: each counted row adds 10000 and a sum adds its value
// times 10000. Example: summing integers 3 and 5 stores 30000 + 50000 = 80000, later shown as 8.
void TDBGridEhExport::AccumulateFooters()
{
    size_t n = FExportColumns.size();
    for (int r = 0; r < FDBGrid->FooterRowCount(); ++r) {
        for (size_t c = 0; c < n; ++c) {
            TColumnEh* col = FExportColumns[c];
            TFooterValueType vt = col->FooterForRow(r)->ValueType();
            // Only sum and count footers are accumulated; other kinds take their text from the
            // grid when the footer row is written.
            if (vt != fvtSum && vt != fvtCount) continue;
            TField* f = FooterField(col, r);
            // A footer whose field cannot be found adds nothing, for counts as well as sums.
            if (!f) continue;
            size_t i = c + size_t(r) * n;
            int64_t add = 10000;
            if (vt == fvtSum) {
                // Null values add nothing to a sum; a count never reaches this branch and adds
                // 10000 for every row, null or not.
                if (f->IsNull()) continue;
                // Integers add exactly, so large-integer totals keep every digit.
                if (IsIntegerType(f->DataType()) || f->DataType() == ftLargeint) {
                    // On overflow the slot is flagged and this value is dropped; a flagged sum
                    // slot exports as empty text.
                    if (__builtin_mul_overflow(f->AsLargeInt(), int64_t(10000), &add)) {
                        FTotalOverflow[i] = true;
                        continue;
                    }
                } else {
                    double v = f->AsFloat();
                    // 9.2e14 times 10000 is just under the int64 limit of about 9.22e18, so larger
                    // magnitudes, NaN and infinities mark the total as overflowed instead of being
                    // converted.
                    if (!std::isfinite(v) || std::fabs(v) >= 9.2e14) {
                        FTotalOverflow[i] = true;
                        continue;
                    }
                    // The float becomes a raw Currency value, on the same scale of 10000 used for
                    // integers.
                    add = Currency::FromDouble(v).Value;
                }
            }
            // Values that fit can still overflow the running total; the flag then stays set for
            // the rest of the export.
            if (__builtin_add_overflow(FFooterTotals[i], add, &FFooterTotals[i])) FTotalOverflow[i] = true;
        }
    }
}

std::string TDBGridEhExport::ExportedFooterText(TColumnEh* column, int footerRow, int exportCol)
{
    // Turns a slot of FFooterTotals back into text in the field's display style; an out-of-range
    // slot gives an empty string.
    TColumnFooterEh* footer = column->FooterForRow(footerRow);
    size_t i = size_t(exportCol) + size_t(footerRow) * FExportColumns.size();
    if (footer->ValueType() == fvtCount) {
        if (i >= FFooterTotals.size()) return {};
        // Counts are shown from the raw slot alone, without the field or the overflow flag: 3 rows
        // stored as 30000 print as 3.
        return FloatToStr(double(FFooterTotals[i]) / 10000.0);
    }
    TField* f = FooterField(column, footerRow);
    if (!f || i >= FFooterTotals.size() || FTotalOverflow[i]) return {};
    Currency total = Currency::FromRaw(FFooterTotals[i]);
    double v = total.ToDouble();
    TFieldType t = f->DataType();
    // Integer fields without a DisplayFormat print the exact total by integer division, e.g. 80000
    // / 10000 = 8; with a format they go through the double value.
    if (IsIntegerType(t) || t == ftLargeint) {
        auto* nf = DynamicCast<TNumericField>(f);
        if (nf && !nf->DisplayFormat().empty()) return FormatFloat(nf->DisplayFormat(), v);
        return IntToStr(int64_t(FFooterTotals[i] / 10000));
    }
    if (t == ftFloat || t == ftCurrency) {
        auto* ff = DynamicCast<TFloatField>(f);
        if (!ff) return FloatToStr(v);
        if (!ff->DisplayFormat().empty()) return FormatFloat(ff->DisplayFormat(), v);
        if (ff->Currency()) return FloatToStrF(v, ffCurrency, ff->Precision(), FormatSettings.CurrencyDecimals);
        return FloatToStrF(v, ffGeneral, ff->Precision(), 0);
    }
    // BCD totals stay in Currency and are formatted from it, without passing through double.
    if (t == ftBCD || t == ftFMTBcd) {
        auto* bf = DynamicCast<TBCDField>(f);
        if (!bf) return CurrToStr(total);
        if (!bf->DisplayFormat().empty()) return FormatCurr(bf->DisplayFormat(), total);
        if (bf->Currency()) return CurrToStrF(total, ffCurrency, FormatSettings.CurrencyDecimals);
        return CurrToStrF(total, ffGeneral, 0);
    }
    // Any other field type gets no footer text.
    return {};
}

void TDBGridEhExport::WriteFooterRow(const TColumnsEhList& columns, int footerIndex)
{
    TFont font;
    TCustomDBGridEh* g = FDBGrid;
    for (size_t i = 0; i < columns.size(); ++i) {
        TColumnEh* c = columns[i];
        TColumnFooterEh* footer = c->FooterForRow(footerIndex);
        font.Assign(footer->Font());
        TColor background = footer->Color();
        TAlignment alignment = footer->Alignment();
        // Sum and count footers use the totals gathered during this export; other footer kinds use
        // the grid's own footer text.
        std::string text = footer->ValueType() == fvtSum || footer->ValueType() == fvtCount
                               ? ExportedFooterText(c, footerIndex, int(i))
                               : g->FooterValueText(c, footerIndex);
        // The event may rewrite the font, colour, alignment and the text itself before the
        // subclass writes it.
        if (g->OnGetFooterParams)
            g->OnGetFooterParams(g, c->Index(), footerIndex, c, &font, background, alignment, TGridDrawState(), text);
        WriteFooterValue(int(i), footerIndex, text, alignment, background, &font, c);
    }
}

// ---- text and CSV ---------------------------------------------------------------------------------

void TDBGridEhExportAsText::ExportStream(TStream* stream, bool exportAll)
{
    // Reset for each export so the first row is written without a leading line break.
    FFirstRec = true;
    TDBGridEhExport::ExportStream(stream, exportAll);
}

void TDBGridEhExportAsText::BreakRow()
{
    // Rows are separated, not terminated: CRLF goes before each row except the first, so the
    // output ends without one.
    if (!FFirstRec) WriteBytes("\r\n");
    FFirstRec = false;
}

void TDBGridEhExportAsText::BreakCell()
{
    if (!FFirstCell) WriteBytes("\t");
    FFirstCell = false;
}

// The title row writes its tabs itself instead of using BreakCell, so FFirstCell is left alone
// here and reset by each data or footer row.
void TDBGridEhExportAsText::WriteTitleRow(const TColumnsEhList& columns)
{
    BreakRow();
    for (size_t i = 0; i < columns.size(); ++i) {
        WriteText(columns[i]->Title()->Caption());
        if (i + 1 < columns.size()) WriteBytes("\t");
    }
}

void TDBGridEhExportAsText::WriteDataRow(const TColumnsEhList& columns)
{
    BreakRow();
    // Reset before the base walks the columns so the row's first cell gets no leading tab.
    FFirstCell = true;
    TDBGridEhExport::WriteDataRow(columns);
}

void TDBGridEhExportAsText::WriteDataValue(TColumnEh*, TDBGridEhExportCellParams& params)
{
    BreakCell();
    WriteText(params.Text);
}

void TDBGridEhExportAsText::WriteFooterRow(const TColumnsEhList& columns, int footerIndex)
{
    BreakRow();
    // Reset here too, so each footer row starts without a leading tab.
    FFirstCell = true;
    TDBGridEhExport::WriteFooterRow(columns, footerIndex);
}

void TDBGridEhExportAsText::WriteFooterValue(int, int, const std::string& text, TAlignment, TColor, TFont*,
                                             TColumnEh*)
{
    BreakCell();
    WriteText(text);
}

namespace {
// Quotes 8-bit text for CSV: the trail byte of a double-byte character may
// equal '"', so only whole single-byte quotes are doubled.
std::string CsvQuoted(const std::string& utf8)
{
    // Conversion comes first so that quote doubling sees the bytes that will actually be written.
    std::string gbk = Utf8ToGbk(utf8);
    std::string out = "\"";
    for (size_t i = 0; i < gbk.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(gbk[i]);
        // A lead byte is copied together with the byte after it, unchanged; a lead byte at the
        // very end falls through and is handled alone. Example: the text a"b becomes "a""b".
        if (IsGbkLeadByte(b) && i + 1 < gbk.size()) {
            out += gbk[i];
            out += gbk[++i];
            continue;
        }
        if (b == '"') out += '"';
        out += gbk[i];
    }
    out += '"';
    return out;
}
} // namespace

char DBGridEhImpExp::CsvSeparator() { return ';'; }

// The separator is taken once, when the exporter is made, and used for every row.
TDBGridEhExportAsCSV::TDBGridEhExportAsCSV() : FSeparator(DBGridEhImpExp::CsvSeparator()) {}

void TDBGridEhExportAsCSV::BreakCell()
{
    if (!FFirstCell) WriteBytes(std::string(1, FSeparator));
    FFirstCell = false;
}

void TDBGridEhExportAsCSV::WriteTitleRow(const TColumnsEhList& columns)
{
    BreakRow();
    for (size_t i = 0; i < columns.size(); ++i) {
        // Titles are quoted the same way as data and footer values.
        WriteBytes(CsvQuoted(columns[i]->Title()->Caption()));
        if (i + 1 < columns.size()) WriteBytes(std::string(1, FSeparator));
    }
}

void TDBGridEhExportAsCSV::WriteDataValue(TColumnEh*, TDBGridEhExportCellParams& params)
{
    BreakCell();
    WriteBytes(CsvQuoted(params.Text));
}

void TDBGridEhExportAsCSV::WriteFooterValue(int, int, const std::string& text, TAlignment, TColor, TFont*,
                                            TColumnEh*)
{
    BreakCell();
    WriteBytes(CsvQuoted(text));
}

// ---- VCLDBIF ------------------------------------------------------------------------------------------

void TDBGridEhExportAsVCLDBIF::WriteHeader()
{
    // Header layout: the seven letters, one byte 0x01, a little-endian int32 column count, then
    // per column a visibility byte and a zero-terminated name; the reader checks the letters and
    // the count but not the byte after the letters.
    std::string h = "VCLDBIF";
    h += '\x01';
    PutLE<int32_t>(h, int32_t(ExportColumns().size()));
    for (TColumnEh* c : ExportColumns()) {
        h += c->Visible() ? '\x01' : '\x00';
        // Every name is written empty, so the reader's FHasNames stays false for data produced
        // here.
        h += '\0';   // names are not written
    }
    WriteBytes(h);
}

// A single zero byte is the end tag; the reader sets Eof when it reads tag 0.
void TDBGridEhExportAsVCLDBIF::WriteTrailer() { WriteBytes(std::string(1, '\0')); }

// Writes one tagged value: 1 no value, 2 null, 3 int32, 4 double, 5 8-bit string with an int32
// length, 6 bytes with an int32 length. For a lookup column the key field's value is written, not
// the shown text.
void TDBGridEhExportAsVCLDBIF::WriteDataValue(TColumnEh* column, TDBGridEhExportCellParams&)
{
    TField* f = CellTargetField(column);
    std::string out;
    if (!f) {
        out += '\x01';
        WriteBytes(out);
        return;
    }
    TFieldType t = f->DataType();
    auto blob = [&](char tag, const std::string& bytes) {
        out += tag;
        PutLE<int32_t>(out, int32_t(bytes.size()));
        out += bytes;
    };
    // The first switch only handles null values of the listed types; any type not listed writes
    // tag 1.
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
    case ftFloat: case ftCurrency: case ftBCD: case ftDate: case ftTime: case ftDateTime:
    case ftTimeStamp: case ftFMTBcd:
    case ftString: case ftBoolean: case ftMemo: case ftFixedChar: case ftLargeint: case ftOraClob:
    case ftGuid:
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftFmtMemo: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftWideString: case ftOraBlob:
        if (f->IsNull()) {
            out += '\x02';
            WriteBytes(out);
            return;
        }
        break;
    default:
        out += '\x01';
        WriteBytes(out);
        return;
    }
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
        out += '\x03';
        PutLE<int32_t>(out, int32_t(f->AsInteger()));
        break;
    case ftFloat: case ftCurrency: case ftBCD: case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
    case ftFMTBcd:
        out += '\x04';
        PutLE<double>(out, f->AsFloat());
        break;
    // Large integers and booleans travel as their text under tag 5, not as numbers.
    case ftString: case ftBoolean: case ftMemo: case ftFixedChar: case ftLargeint: case ftOraClob: case ftGuid:
        blob('\x05', Utf8ToGbk(f->AsString()));
        break;
    // Wide strings and formatted memos are converted to 8-bit text yet tagged 6; the importer
    // converts them back because IsTextType covers these target types.
    case ftWideString: case ftFmtMemo:
        blob('\x06', Utf8ToGbk(f->AsString()));
        break;
    default:
        blob('\x06', f->AsString());   // the field's bytes as they are
        break;
    }
    WriteBytes(out);
}

// ---- import ---------------------------------------------------------------------------------------------

TDBGridEhImport::TDBGridEhImport() = default;
TDBGridEhImport::~TDBGridEhImport() = default;

void TDBGridEhImport::ReadRow(const TColumnsEhList& columns)
{
    // The default row reading gives each column one ReadCell call; both readers override it.
    for (TColumnEh* c : columns) ReadCell(c);
}

TField* TDBGridEhImport::TargetField(TColumnEh* column) const { return CellTargetField(column); }

bool TDBGridEhImport::PrepareTargetField(TField* field) const
{
    // Puts the field's data set into edit; Edit may leave the state unchanged, so the state is
    // checked and false makes the caller skip the cell.
    TDataSet* ds = field ? field->DataSet() : nullptr;
    if (!ds || !ds->CanModify()) return false;
    ds->Edit();
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

void TDBGridEhImport::AssignWithQuestion(const std::function<void()>& assign)
{
    try {
        assign();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        // After an All answer every later error is swallowed and the cell keeps its old value.
        if (FIgnoreAll) return;
        std::string q = cxClasses::GetResourceString(&DBGridEhImpExp::SErrorDuringInsert) + "\n" + e.Message() +
                        "\n\n" + cxClasses::GetResourceString(&DBGridEhImpExp::SIgnoreError);
        TModalResult r = MessageDlg(q, mtError, TMsgDlgButtons{mbYes, mbNo, mbAll});
        // Yes skips just this cell, All skips it and every later error, and any other answer calls
        // Abort and ends the import.
        if (r == mrAll) FIgnoreAll = true;
        else if (r != mrYes) Abort();
    }
}

void TDBGridEhImport::InsertRows(bool appendMode)
{
    // Turns input into new records until it ends: each pass opens a record, fills it from one row
    // and posts it.
    TDataSet* ds = ActiveGridDataSet(FDBGrid);
    while (!FEof) {
        int64_t before = FStream->Position();
        if (appendMode) ds->Append();
        else ds->Insert();
        ReadRow(FImportColumns);
        // A row that takes nothing from the input would repeat for ever.
        if (!FEof && FStream->Position() == before) {
            // Cancel drops the unfilled new record before leaving.
            ds->Cancel();
            break;
        }
        ds->Post();
        // After an Insert the cursor moves on from the posted record before the next Insert;
        // appended records need no move.
        if (!appendMode) ds->Next();
    }
}

void TDBGridEhImport::ImportStream(TStream* stream, bool importAll)
{
    // Chooses target columns from the selection, reads the prefix, then writes rows into existing
    // or new records; ReadTrailer runs after controls are enabled again.
    FStream = stream;
    FEof = false;
    TCustomDBGridEh* g = FDBGrid;
    if (!g) return;
    TDataSet* ds = ActiveGridDataSet(g);
    // importAll starts at the first record and first visible column and clears the selection
    // before its kind is read below.
    if (importAll) {
        g->Selection()->Clear();
        ds->First();
        if (!g->VisibleColumns().empty()) g->SetSelectedIndex(g->VisibleColumns().front()->Index());
    }
    // Eof here means the cursor has no record to overwrite, as in an empty data set, so new rows
    // are appended rather than inserted.
    bool appendMode = ds->Eof();
    // A data set that is already inserting takes all input as new records, whatever the selection,
    // and the view position is neither saved nor restored.
    bool insertMode = ds->State() == dsInsert;
    if (!insertMode) g->SaveViewPosition();
    TDBGridEhSelectionType kind = g->Selection()->SelectionType();
    {
        TControlsOff off(ds);
        try {
            switch (kind) {
            // With no selection the columns run from the selected column rightwards, so pasted
            // cells land from the current cell on. Example: selected index 2 gives the visible
            // columns 2, 3 and onwards.
            case gstNon: FImportColumns = VisibleColumnsFrom(g, g->SelectedIndex()); break;
            case gstRectangle: FImportColumns = RectColumns(g); break;
            case gstColumns: FImportColumns = g->Selection()->SelectedColumns()->List(); break;
            default: FImportColumns = g->VisibleColumns(); break;
            }
            ReadPrefix();
            auto row = [this] { ReadRow(FImportColumns); };
            if (insertMode) {
                InsertRows(appendMode);
            } else if (kind == gstNon) {
                g->RestoreViewPosition();
                // Existing records are overwritten downwards from the current one until either the
                // data set or the input ends.
                while (!ds->Eof() && !FEof) {
                    int64_t before = FStream->Position();
                    ReadRow(FImportColumns);
                    // A row that takes nothing from the input would repeat for ever.
                    if (!FEof && FStream->Position() == before) break;
                    ds->Next();
                }
                // Input left over after the last record becomes appended records when the grid
                // allows appending; setting insertMode keeps the cursor on them instead of
                // restoring the view.
                if (g->AllowedOperations().Contains(alopAppendEh) && !FEof) {
                    insertMode = true;
                    InsertRows(true);
                }
            } else if (kind == gstRecordBookmarks) {
                ForSelectedRows(g, ds, row);
            } else if (kind == gstRectangle) {
                ForRectRows(g, ds, row);
            } else {
                for (ds->First(); !ds->Eof(); ds->Next()) row();
            }
        } catch (...) {
            if (!insertMode) {
                try { g->RestoreViewPosition(); } catch (...) {}
            }
            throw;
        }
        if (!insertMode) g->RestoreViewPosition();
    }
    ReadTrailer();
}

void TDBGridEhImport::ImportFile(const std::string& fileName, bool importAll)
{
    // The file is opened for reading with writers kept out, and it is closed when fs goes out of
    // scope, also on an exception.
    TFileStream fs(fileName, fmOpenRead | fmShareDenyWrite);
    ImportStream(&fs, importAll);
}

// ---- text reader ------------------------------------------------------------------------------------------

void TDBGridEhImportAsText::ImportStream(TStream* stream, bool importAll)
{
    // Reset for each import so an All answer from an earlier paste does not hide new errors.
    FIgnoreAll = false;
    TDBGridEhImport::ImportStream(stream, importAll);
}

// Reads one byte and classifies it: 0 ordinary character, 1 tab, 2 CR followed by LF, 3 end of
// input, which also sets Eof. A CR not followed by LF throws SInvalidTextFormat.
int TDBGridEhImportAsText::CheckState()
{
    char c = 0;
    if (Stream()->Read(&c, 1) != 1) {
        SetEof(true);
        FCurChar = 0;
        return FCurState = 3;
    }
    FCurChar = c;
    if (c == '\t') return FCurState = 1;
    if (c == '\r') {
        char n = 0;
        if (Stream()->Read(&n, 1) != 1 || n != '\n') throw Exception(cxClasses::GetResourceString(&DBGridEhImpExp::SInvalidTextFormat));
        return FCurState = 2;
    }
    return FCurState = 0;
}

// Loads the first character so that ReadRow starts with FCurState set; empty input gives state 3
// and imports nothing.
void TDBGridEhImportAsText::ReadPrefix() { CheckState(); }

// Collects the current character and all ordinary ones after it; after a tab the next character is
// read at once, so FCurState then describes the start of the next cell. Returns the separator that
// ended the cell.
int TDBGridEhImportAsText::ReadCellText()
{
    FCellText.assign(1, FCurChar);
    while (CheckState() == 0) FCellText += FCurChar;
    int sep = FCurState;
    if (sep == 1) CheckState();
    return sep;
}

// Trace for "x\ty\r\n" with columns A and B: x goes to A, the tab loads y, y goes to B, CRLF ends
// the loop and the final CheckState loads the next row's first byte. Cells beyond the column list
// are read and dropped.
void TDBGridEhImportAsText::ReadRow(const TColumnsEhList& columns)
{
    if (FCurState == 3) return;
    size_t index = 0;
    if (FCurState == 0) {
        ReadCellText();
        if (!columns.empty()) ReadCell(columns[0]);
        index = 1;
    }
    while (FCurState == 0 || FCurState == 1) {
        // A tab where a cell would start means an empty cell: the text is cleared and the column
        // still receives it.
        if (FCurState == 1) {
            FCellText.clear();
            CheckState();
        } else {
            ReadCellText();
        }
        if (index < columns.size()) ReadCell(columns[index]);
        ++index;
    }
    CheckState();
}

void TDBGridEhImportAsText::ReadCell(TColumnEh* column)
{
    // Read-only columns, and fields whose data set cannot enter edit, leave the cell untouched
    // without any message.
    if (!column || !column->CanModify(false)) return;
    TField* field = column->Field();
    TField* target = TargetField(column);
    if (!target || !PrepareTargetField(target)) return;
    // The cell's bytes are 8-bit text and become UTF-8 before any matching or assignment.
    std::string text = GbkToUtf8(FCellText);
    AssignWithQuestion([&] {
        if (field && field->Lookup()) {
            TDataSet* lds = field->LookupDataSet();
            if (!lds || !lds->Active()) return;
            // The lookup data set's position is saved and restored around Locate so that the
            // import does not move it.
            TBookmarkStr here = lds->IsEmpty() ? TBookmarkStr() : lds->Bookmark();
            // An exact name wins over a longer one that merely starts with the text.
            bool found = lds->Locate(field->LookupResultField(), Variant(text), {loCaseInsensitive}) ||
                         lds->Locate(field->LookupResultField(), Variant(text), {loCaseInsensitive, loPartialKey});
            Variant key;
            if (found) key = lds->FieldByName(field->LookupKeyFields())->Value();
            if (!here.empty() && lds->BookmarkValid(here)) lds->GotoBookmark(here);
            // The key found in the lookup data set is assigned; text found nowhere leaves the
            // target as it was.
            if (found) target->SetValue(key);
        } else if (column->HasPickList() && column->HasKeyList()) {
            TStrings* pick = column->PickList();
            // Pick list entries match case-insensitively and the first equal entry wins; its index
            // selects the key from KeyList.
            int idx = -1;
            for (int i = 0; i < pick->Count(); ++i)
                if (AnsiSameText(pick->Strings(i), text)) {
                    idx = i;
                    break;
                }
            // Text the list does not know leaves the value as it was.
            if (idx < 0) throw Exception(Format(cxClasses::GetResourceString(&DBGridEhImpExp::SNotInPickList), {text}));
            TStrings* keys = column->KeyList();
            // A pick entry with no key at the same index clears the field.
            if (idx < keys->Count()) target->SetText(keys->Strings(idx));
            else target->Clear();
        } else {
            // All other columns take the text through the field's own text conversion, whose
            // errors reach the question above.
            target->SetText(text);
        }
    });
}

// ---- VCLDBIF reader ---------------------------------------------------------------------------------------

void TDBGridEhImportAsVCLDBIF::ImportStream(TStream* stream, bool importAll)
{
    // State from a previous import is cleared, including the one-value lookahead held in FValue.
    FIgnoreAll = false;
    FHasNames = false;
    FColumns.clear();
    FValue = Variant();
    TDBGridEhImport::ImportStream(stream, importAll);
}

void TDBGridEhImportAsVCLDBIF::Invalid() const { throw Exception(cxClasses::GetResourceString(&DBGridEhImpExp::SInvalidVCLDBIF)); }

// A short read is a format error; a count of zero reads nothing.
void TDBGridEhImportAsVCLDBIF::ReadExact(void* buffer, int count)
{
    if (count > 0 && Stream()->Read(buffer, count) != count) Invalid();
}

void TDBGridEhImportAsVCLDBIF::ReadPrefix()
{
    unsigned char h[12];
    // The fixed part is 12 bytes: seven letters that are checked, one byte that is not, and an
    // int32 count at offset 8.
    ReadExact(h, 12);
    if (std::memcmp(h, "VCLDBIF", 7) != 0) Invalid();
    int32_t count = 0;
    std::memcpy(&count, h + 8, 4);
    // Each column takes at least two bytes of the header; a count the stream
    // cannot hold is wrong.
    int64_t left = Stream()->Size() - Stream()->Position();
    // Example: a count of 100 needs at least 200 bytes left after the fixed part.
    if (count < 0 || int64_t(count) * 2 > left) Invalid();
    FColCount = count;
    FColumns.reserve(size_t(count));
    // Names and visibility flags are read and kept; row reading uses only FColCount.
    for (int i = 0; i < count; ++i) {
        unsigned char vis = 0;
        ReadExact(&vis, 1);
        std::string name;
        for (;;) {
            char c = 0;
            ReadExact(&c, 1);
            if (c == 0) break;
            name += c;
        }
        if (!name.empty()) FHasNames = true;
        FColumns.emplace_back(GbkToUtf8(name), vis != 0);
    }
    // Loads the first value into FValue; from here the reader always holds one value ahead, which
    // ReadCell consumes before loading the next.
    ReadNextValue();
    // Without columns no row takes a value, so only the end may follow: an
    // empty copy imports nothing, anything else would never be used up.
    if (count == 0 && !Eof()) Invalid();
}

// Tag 0 sets Eof; 1 and unknown tags leave FValue empty so the cell is skipped; 2 gives Null,
// which clears the field; 3 and 4 read fixed-size numbers; 5 and 6 read an int32 length and that
// many bytes, 6 marking them binary.
void TDBGridEhImportAsVCLDBIF::ReadNextValue()
{
    if (Eof()) return;
    unsigned char tag = 0;
    ReadExact(&tag, 1);
    FValue = Variant();
    FBinary = false;
    switch (tag) {
    case 0: SetEof(true); break;
    case 1: break;
    case 2: FValue = Null(); break;
    case 3: {
        int32_t v = 0;
        ReadExact(&v, 4);
        FValue = Variant(int(v));
        break;
    }
    case 4: {
        double v = 0;
        ReadExact(&v, 8);
        FValue = Variant(v);
        break;
    }
    case 5:
    case 6: {
        int32_t n = 0;
        ReadExact(&n, 4);
        // A negative length, or one longer than what the stream has left, is rejected before the
        // buffer is allocated.
        if (n < 0 || int64_t(n) > Stream()->Size() - Stream()->Position()) Invalid();
        std::string bytes(size_t(n), '\0');
        ReadExact(bytes.data(), n);
        FBinary = tag == 6;
        FValue = Variant(std::move(bytes));
        break;
    }
    default: break;
    }
}

void TDBGridEhImportAsVCLDBIF::ReadRow(const TColumnsEhList& columns)
{
    // Exactly FColCount values form a row; values for positions past the column list go to a null
    // column and are only consumed. The loop stops early when the end tag arrives.
    for (int i = 0; i < FColCount && !Eof(); ++i) ReadCell(size_t(i) < columns.size() ? columns[size_t(i)] : nullptr);
}

void TDBGridEhImportAsVCLDBIF::ReadCell(TColumnEh* column)
{
    // An empty value from tag 1 or an unknown tag skips the cell; Null is not empty and is
    // assigned.
    if (!FValue.IsEmpty() && column && column->CanModify(false)) {
        TField* target = TargetField(column);
        if (target && PrepareTargetField(target)) {
            Variant v = FValue;
            // Strings travel as 8-bit text; bytes of a binary field stay as they are.
            if (VarType(v) == varString && (!FBinary || IsTextType(target->DataType())))
                v = Variant(GbkToUtf8(VarToStr(v)));
            AssignWithQuestion([&] { target->SetAsVariant(v); });
        }
    }
    // Runs whatever happened above, so each ReadCell uses up exactly one value and rows stay
    // aligned with the data.
    ReadNextValue();
}

// ---- routines -----------------------------------------------------------------------------------------------

TClipboardFormat DBGridEhImpExp::VCLDBIFClipboardFormat()
{
    // Registered once, on the first call; later calls return the stored id.
    static TClipboardFormat f = RegisterClipboardFormat("VCLDBIF");
    return f;
}

TClipboardFormat DBGridEhImpExp::CsvClipboardFormat()
{
    static TClipboardFormat f = RegisterClipboardFormat("Csv");
    return f;
}

TClipboardFormat DBGridEhImpExp::RtfClipboardFormat()
{
    static TClipboardFormat f = RegisterClipboardFormat("Rich Text Format");
    return f;
}

namespace {
// Makes an exporter or importer of the class, bound to the grid.
template <class T> std::unique_ptr<T> MakeFor(TClass cls, TCustomDBGridEh* grid)
{
    // The class must exist and descend from T; otherwise a fixed message is thrown before anything
    // is made.
    if (!cls || !cls->InheritsFrom(T::StaticClass())) throw Exception("无效的数据交换类");
    // The unique_ptr owns the made object, so the callers below destroy it when their statement
    // ends, also on an exception.
    std::unique_ptr<T> made(static_cast<T*>(cls->Create()));
    made->SetDBGridEh(grid);
    return made;
}
} // namespace

void DBGridEhImpExp::ExportGridToStream(TClass exporterClass, TCustomDBGridEh* grid, TStream* stream, bool exportAll)
{
    MakeFor<TDBGridEhExport>(exporterClass, grid)->ExportStream(stream, exportAll);
}

void DBGridEhImpExp::ExportGridToFile(TClass exporterClass, TCustomDBGridEh* grid, const std::string& fileName,
                                      bool exportAll)
{
    MakeFor<TDBGridEhExport>(exporterClass, grid)->ExportFile(fileName, exportAll);
}

void DBGridEhImpExp::ImportGridFromStream(TClass importerClass, TCustomDBGridEh* grid, TStream* stream, bool importAll)
{
    MakeFor<TDBGridEhImport>(importerClass, grid)->ImportStream(stream, importAll);
}

void DBGridEhImpExp::ImportGridFromFile(TClass importerClass, TCustomDBGridEh* grid, const std::string& fileName,
                                        bool importAll)
{
    MakeFor<TDBGridEhImport>(importerClass, grid)->ImportFile(fileName, importAll);
}

void DBGridEhImpExp::GridCopy(TCustomDBGridEh* grid, bool all)
{
    // Puts four renderings of the same selection on the clipboard: plain text, CSV, RTF and
    // VCLDBIF.
    TClipboard* cb = Clipboard();
    struct TOpen {
        TClipboard* Board;
        // Closes the clipboard on every way out, including an exception from one of the exports.
        ~TOpen() { Board->Close(); }
    } open{cb};
    cb->Open();
    cb->Clear();
    // Controls stay disabled across all four exports, not only within each one.
    TControlsOff off(GridDataSet(grid));
    auto run = [&](TClass cls) {
        TStringStream s;
        ExportGridToStream(cls, grid, &s, all);
        return s.DataString();
    };
    // Other programs read the text; the terminating zero does not travel.
    cb->SetAsText(GbkToUtf8(run(TDBGridEhExportAsText::StaticClass())));
    // CSV and RTF buffers get a terminating zero byte; the VCLDBIF buffer is stored exactly as
    // exported.
    cb->SetBuffer(CsvClipboardFormat(), run(TDBGridEhExportAsCSV::StaticClass()) + std::string(1, '\0'));
    cb->SetBuffer(RtfClipboardFormat(), run(TDBGridEhExportAsRTF::StaticClass()) + std::string(1, '\0'));
    cb->SetBuffer(VCLDBIFClipboardFormat(), run(TDBGridEhExportAsVCLDBIF::StaticClass()));
}

void DBGridEhImpExp::GridPaste(TCustomDBGridEh* grid, bool all)
{
    TClipboard* cb = Clipboard();
    // VCLDBIF is preferred when present; plain text is used only otherwise, and a clipboard with
    // neither changes nothing.
    if (cb->HasFormat(VCLDBIFClipboardFormat())) {
        TStringStream s(cb->GetBuffer(VCLDBIFClipboardFormat()));
        ImportGridFromStream(TDBGridEhImportAsVCLDBIF::StaticClass(), grid, &s, all);
    } else if (cb->HasFormat(CF_TEXT)) {
        std::string text = Utf8ToGbk(cb->AsText());
        // Text stops at the first zero byte, so a terminator carried by the clipboard text is not
        // read as cell data.
        size_t nul = text.find('\0');
        if (nul != std::string::npos) text.resize(nul);
        TStringStream s(text);
        ImportGridFromStream(TDBGridEhImportAsText::StaticClass(), grid, &s, all);
    }
}

void DBGridEhImpExp::GridCut(TCustomDBGridEh* grid, bool all)
{
    // Copies first and then deletes with the same all flag; if the user cancels the delete
    // question, the copy stays on the clipboard.
    GridCopy(grid, all);
    GridDelete(grid, all);
}

namespace {
// Clears the cells of the active record that may be changed; the data set
// posts when the cursor moves on.
void ClearRowCells(const TColumnsEhList& columns)
{
    for (TColumnEh* c : columns) {
        if (!c->CanModify(false)) continue;
        TField* f = CellTargetField(c);
        TDataSet* ds = f ? f->DataSet() : nullptr;
        if (!ds || !ds->CanModify()) continue;
        ds->Edit();
        if (ds->State() == dsEdit || ds->State() == dsInsert) f->Clear();
    }
}
} // namespace

void DBGridEhImpExp::GridDelete(TCustomDBGridEh* grid, bool all)
{
    // Deletes records for record-bookmark selections and gstAll, but only clears cell values for
    // rectangle and column selections.
    if (!grid) return;
    TDBGridEhSelectionType kind = all ? gstAll : grid->Selection()->SelectionType();
    TDataSet* ds = GridDataSet(grid);
    if (kind == gstNon || !ds) return;
    if (grid->Options().Contains(dgConfirmDelete)) {
        // Deleting every record is asked about as deleting the selected ones is.
        TcxResourceStringID q = nullptr;
        switch (kind) {
        case gstRecordBookmarks:
            // One selected record gets the single-record question, two or more the plural one.
            q = grid->Selection()->Rows()->Count() < 2 ? &DBGridEh::SDeleteRecordQuestion
                                                       : &DBGridEh::SDeleteSelectedRecordsQuestion;
            break;
        case gstRectangle: q = &SClearSelectedCells; break;
        case gstColumns: q = &SClearSelectedColumns; break;
        default: q = &SDeleteAllRecords; break;
        }
        // Only Cancel leaves the data unchanged; the box's title is the application title, or
        // empty when there is no application.
        if (::MessageBox(cxClasses::GetResourceString(q), Application ? Application->Title() : std::string(), MB_OKCANCEL | MB_ICONQUESTION) ==
            IDCANCEL)
            return;
    }
    if (kind == gstRecordBookmarks) {
        // Records go through the grid's own bookmark list, and the selection is cleared afterwards
        // since its bookmarks named the deleted records.
        grid->Selection()->Rows()->DeleteSelectedRecords();
        grid->Selection()->Clear();
        return;
    }
    grid->SaveViewPosition();
    TControlsOff off(ds);
    if (kind == gstAll) {
        // From the first record, each Delete moves the cursor on, so the loop below repeats until
        // the data set is empty or the cursor reaches Eof.
        ds->First();
        while (!ds->Eof() && !ds->IsEmpty()) ds->Delete();
        return;
    }
    TColumnsEhList columns = kind == gstRectangle ? RectColumns(grid) : grid->Selection()->SelectedColumns()->List();
    auto clear = [&] { ClearRowCells(columns); };
    // A rectangle clears only its own rows; a column selection clears the chosen columns in every
    // record.
    if (kind == gstRectangle) ForRectRows(grid, ds, clear);
    else
        for (ds->First(); !ds->Eof(); ds->Next()) clear();
    grid->RestoreViewPosition();
}

void DBGridEhImpExp::Initialize()
{
    // Registers the three clipboard formats up front, then binds the grid's copy, cut, paste and
    // delete actions to the routines above, each acting on the current selection because all is
    // false.
    VCLDBIFClipboardFormat();
    CsvClipboardFormat();
    RtfClipboardFormat();
    DBGridEh::CopyAction = [](TCustomDBGridEh* g) { GridCopy(g, false); };
    DBGridEh::CutAction = [](TCustomDBGridEh* g) { GridCut(g, false); };
    DBGridEh::PasteAction = [](TCustomDBGridEh* g) { GridPaste(g, false); };
    DBGridEh::DeleteAction = [](TCustomDBGridEh* g) { GridDelete(g, false); };
}
