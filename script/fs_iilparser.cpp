/*
 * Turns script text into executable statements in two phases. SelectLanguage loads an XML grammar
 * for a language, caches its rule trees by language name and sets up the tokenizer;
 * BuildProgramTree then matches the text against the rule trees recursively, backtracking by
 * moving the tokenizer back, and appends XML text to FLines, which CloseNode wraps into elements,
 * trims on failure or fills with the trees of used units. The joined lines become the program
 * document. BuildProgram walks that document, declaring routines before statements and building
 * variables, constants, designators, expressions and statement lists into the script's scopes.
 * Errors in the second phase are thrown and reported with FLastPos and FUnitName, which the walk
 * keeps current.
 */
#include "fs_iilparser.h"

#include "Exceptions.h"
#include "SpareStack.h"
#include "StringLists.h"
#include "Streams.h"
#include "TextUtils.h"
#include "fs_common.h"
#include "fs_iexpression.h"
#include "fs_istatements.h"
#include "fs_itools.h"
#include "fs_xml.h"

#include <map>
#include <unordered_map>

using namespace fs_common;
using namespace fs_itools;
using fs_xml::EscapeAttributeText;

// ---- grammars ----------------------------------------------------------------------

// A grammar element with its attributes read once.
struct TfsILParser::GrammarNode {
    // Elements named after a token or combinator get that kind; any other name is a reference to
    // the rule of that name, and top-level rule definitions are gkRule.
    enum EKind {
        gkRule, gkRef, gkChar, gkKeyword, gkIdent, gkNumber, gkString, gkFrString, gkEol,
        gkSequence, gkSwitch, gkOptionalSwitch, gkLoop, gkOptionalLoop, gkOptional
    } Kind = gkRef;
    // Attributes copied from the element: text to match or separate, add and addtext for the
    // element emitted on a match, err for the error recorded on failure, node for the element that
    // wraps the match, complete for the error when text is left over.
    std::string Name, Text, Add, AddText, Err, Node, Complete;
    // Skip0 stops blanks being skipped before a character; Skip1 and Term let a loop that ran two
    // or more passes drop an error recorded inside it.
    bool HasText = false, HasAddText = false, Skip0 = false, Skip1 = false, Term = false;
    // Set by the linking step in SelectLanguage; a reference whose rule is missing makes the
    // language invalid.
    const GrammarNode* Rule = nullptr;   // for references
    std::vector<std::unique_ptr<GrammarNode>> Kids;
};

struct TfsILParser::Grammar {
    // Kept alive after the rules are built, since the parser settings, keywords and types are read
    // from it each time the grammar is used.
    std::unique_ptr<TfsXMLDocument> Doc;
    // Keyed in upper case, so references find their rule whatever case either is written in.
    std::unordered_map<std::string, std::unique_ptr<GrammarNode>> Rules;   // upper-case name
    // Error texts by lower-case name; RecordError and the completeness check look names up after
    // Lower.
    std::map<std::string, std::string> Errors;                              // lower-case name
    const GrammarNode* Program = nullptr;
};

namespace {

// Shared by every parser in the process and keyed by the language name in upper case; values are
// stored untyped and cast back to Grammar. Nothing here removes an entry.
std::map<std::string, std::shared_ptr<void>>& GrammarCache()
{
    static std::map<std::string, std::shared_ptr<void>> cache;
    return cache;
}

}  // namespace

// The tokenizer is reset each time, then set up again from the grammar, whether the grammar came
// from the cache or was just built.
void TfsILParser::SelectLanguage(const std::string& name)
{
    FParser.Reset();
    // A second line-comment marker of an earlier grammar ("rem") must not
    // carry over into a language that has none.
    FParser.CommentLine2.clear();
    FLanguage = name;
    // The grammar text is fetched even when the cache already holds a grammar for this name.
    std::string text = fs_itools::GetLanguageGrammar(name);
    std::string key = Upper(name);
    auto& cache = GrammarCache();
    auto it = cache.find(key);
    std::shared_ptr<Grammar> g;
    // A cached grammar is shared, not copied: all its rule trees are only read from here on.
    if (it != cache.end()) {
        g = std::static_pointer_cast<Grammar>(it->second);
    } else {
        // The cache entry is written only once every step below succeeds, so a grammar that throws
        // while being built is not cached.
        g = std::make_shared<Grammar>();
        g->Doc = std::make_unique<TfsXMLDocument>();
        g->Doc->LoadFromString(text);
        TfsXMLItem* root = g->Doc->Root();
        // Rule definitions first, so that references can be linked.
        std::function<std::unique_ptr<GrammarNode>(TfsXMLItem*, bool)> make =
            [&](TfsXMLItem* x, bool isRule) {
                auto n = std::make_unique<GrammarNode>();
                std::string nm = Lower(x->Name());
                n->Name = nm;
                static const std::map<std::string, GrammarNode::EKind> kinds = {
                    {"char", GrammarNode::gkChar}, {"keyword", GrammarNode::gkKeyword},
                    {"ident", GrammarNode::gkIdent}, {"number", GrammarNode::gkNumber},
                    {"string", GrammarNode::gkString}, {"frstring", GrammarNode::gkFrString},
                    {"eol", GrammarNode::gkEol}, {"sequence", GrammarNode::gkSequence},
                    {"switch", GrammarNode::gkSwitch}, {"optionalswitch", GrammarNode::gkOptionalSwitch},
                    {"loop", GrammarNode::gkLoop}, {"optionalloop", GrammarNode::gkOptionalLoop},
                    {"optional", GrammarNode::gkOptional}};
                if (isRule) {
                    n->Kind = GrammarNode::gkRule;
                } else {
                    auto k = kinds.find(nm);
                    n->Kind = k == kinds.end() ? GrammarNode::gkRef : k->second;
                }
                // HasText tells a text attribute that is present but empty from one that is
                // absent. Requiring a blank before text= keeps addtext= from counting: for the
                // attributes addtext="x", the search for " text=" finds nothing.
                n->HasText = x->Text().find("text=") != std::string::npos &&
                             (" " + x->Text()).find(" text=") != std::string::npos;
                n->Text = x->Prop("text");
                n->Add = x->Prop("add");
                // HasAddText decides, when add fires, whether the element text comes from addtext
                // or from the token just read.
                n->HasAddText = (" " + x->Text()).find(" addtext=") != std::string::npos;
                n->AddText = x->Prop("addtext");
                n->Err = x->Prop("err");
                n->Node = x->Prop("node");
                n->Complete = x->Prop("complete");
                n->Skip0 = x->Prop("skip") == "0";
                n->Skip1 = x->Prop("skip") == "1";
                n->Term = x->Prop("term") == "1";
                // Children are never rule definitions, so a child named like a rule becomes a
                // reference to it.
                for (int i = 0; i < x->Count(); ++i) n->Kids.push_back(make(x->Items(i), false));
                return n;
            };
        for (int i = 0; i < root->Count(); ++i) {
            TfsXMLItem* x = root->Items(i);
            std::string nm = Lower(x->Name());
            // These two sections hold parser settings and type aliases, not rules.
            if (nm == "parser" || nm == "types") continue;
            g->Rules[Upper(nm)] = make(x, true);
        }
        // Every reference in every rule is linked; one naming no rule raises SInvalidLanguage, so
        // a grammar is cached fully linked or not at all.
        std::function<void(GrammarNode*)> link = [&](GrammarNode* n) {
            if (n->Kind == GrammarNode::gkRef) {
                auto r = g->Rules.find(Upper(n->Name));
                if (r == g->Rules.end()) throw Exception(fs_itools::SInvalidLanguage);
                n->Rule = r->second.get();
            }
            for (auto& k : n->Kids) link(k.get());
        };
        // Rules may refer to rules defined later, since all definitions were made before this
        // linking pass.
        for (auto& r : g->Rules) link(r.second.get());
        auto p = g->Rules.find("PROGRAM");
        if (p == g->Rules.end()) throw Exception(fs_itools::SInvalidLanguage);
        g->Program = p->second.get();
        // The grammar must have a parser element with an errors child; their texts fill the error
        // table.
        TfsXMLItem* parser = root->FindItem("parser");
        TfsXMLItem* errors = parser->FindItem("errors");
        for (int i = 0; i < errors->Count(); ++i)
            g->Errors[Lower(errors->Items(i)->Name())] = errors->Items(i)->Prop("text");
        cache[key] = g;
    }
    FGrammar = g;
    TfsXMLItem* parser = g->Doc->Root()->FindItem("parser");
    TfsXMLItem* keywords = parser->FindItem("keywords");
    // Keywords are added to this instance's tokenizer on each call, since the tokenizer was reset
    // above.
    for (int i = 0; i < keywords->Count(); ++i) FParser.AddKeyword(keywords->Items(i)->Name());
    // Variables must be declared unless the grammar's declarevars setting is "0".
    NeedDeclareVars = true;
    // Settings are matched by lower-case element name; unknown names are ignored.
    for (int i = 0; i < parser->Count(); ++i) {
        TfsXMLItem* x = parser->Items(i);
        std::string nm = Lower(x->Name());
        std::string v = x->Prop("text");
        if (nm == "identchars") FParser.SetIdentifierCharset(v);
        else if (nm == "commentline1") FParser.CommentLine1 = v;
        else if (nm == "commentline2") FParser.CommentLine2 = v;
        else if (nm == "commentblock1") FParser.SetCommentBlock1(v);
        else if (nm == "commentblock2") FParser.SetCommentBlock2(v);
        else if (nm == "stringquotes") FParser.StringQuotes = v;
        else if (nm == "hexsequence") FParser.HexSequence = v;
        else if (nm == "skipchar") FParser.SkipChar = v;
        else if (nm == "skipeol") FParser.SkipEOL = v != "0";
        else if (nm == "declarevars") NeedDeclareVars = v != "0";
    }
}

// ---- walking --------------------------------------------------------------------------

std::string TfsILParser::PosAfterBlanks(int pos)
{
    // Gives the line and column of the first non-blank character at or after pos, then puts the
    // tokenizer back, so errors and node positions point at a token rather than at the blank
    // before it.
    int saved = FParser.Position();
    FParser.SetPosition(pos);
    FParser.SkipSpaces();
    std::string r = FParser.GetLineColumn();
    FParser.SetPosition(saved);
    return r;
}

// Only the first error is kept: once a message is set, later failures record nothing until a loop
// clears it. An element without err, or whose err names no text, records nothing.
void TfsILParser::RecordError(const GrammarNode* e, int pos)
{
    if (e->Err.empty() || !FErrorMsg.empty()) return;
    auto it = FGrammar->Errors.find(Lower(e->Err));
    if (it == FGrammar->Errors.end() || it->second.empty()) return;
    FErrorMsg = it->second;
    FErrorPos = PosAfterBlanks(pos);
    FErrorTerm = e->Term;
    // MatchLoop compares this count with the one it saw on entry to tell whether an error was
    // recorded during the loop.
    ++FErrorSerial;
}

// Called when a rule or element with a node attribute finishes; entryLine is how many lines
// existed when it began, so everything after that is its output.
void TfsILParser::CloseNode(const std::string& node, bool success, int entryPos, size_t entryLine)
{
    if (node == "uses") {
        // A failed uses clause leaves no output.
        if (!success) {
            FLines.resize(entryLine);
            return;
        }
        // Each line emitted since entry holds one unit name in its text attribute, and names are
        // read from the last line back to the first. For text="'Unit1'" the quotes are unescaped
        // and the outer pair cut off, giving Unit1.
        std::vector<std::string> names;
        for (size_t i = FLines.size(); i > entryLine; --i) {
            const std::string& line = FLines[i - 1];
            // <file text="'name'" pos="…"/>
            size_t a = line.find("text=\"");
            std::string name;
            if (a != std::string::npos) {
                size_t b = line.find('"', a + 6);
                name = fs_xml::UnescapeAttributeText(line.substr(a + 6, b - a - 6));
                if (name.size() >= 2) name = name.substr(1, name.size() - 2);
            }
            names.push_back(name);
        }
        // The file lines are dropped; only the inserted unit trees stay.
        FLines.resize(entryLine);
        // Taken from the last name to the first: the units stand in the
        // tree in the reverse order of their names.
        for (const auto& name : names) LoadUnit(name, FLines.size());
        return;
    }
    // On failure the match's lines are removed, so text tried by a failed alternative leaves no
    // elements behind.
    if (!success) {
        FLines.resize(entryLine);
        return;
    }
    // The opening tag is inserted before the match's lines and the closing tag appended, so the
    // element wraps exactly what the match emitted; pos is the first token's position.
    std::string open = "<" + node + " pos=\"" + PosAfterBlanks(entryPos) + "\"";
    // Expressions also record where they end; BuildExpression later cuts the source text between
    // pos and pos1.
    if (node == "expr") open += " pos1=\"" + FParser.GetLineColumn() + "\"";
    open += ">";
    FLines.insert(FLines.begin() + long(entryLine), open);
    FLines.push_back("</" + node + ">");
}

// Inserts a uses element holding the unit's parsed tree at lineIndex.
void TfsILParser::LoadUnit(const std::string& unitName, size_t lineIndex)
{
    // A unit already loaded, by a name SameName matches, adds nothing, so a unit named twice is
    // inserted once.
    for (const auto& u : FUsedUnits)
        if (SameName(u, unitName)) return;
    FUsedUnits.push_back(unitName);
    std::string text;
    // A host handler supplies the text when set; otherwise the name is read as a file.
    if (FScript->OnGetUnit) {
        FScript->OnGetUnit(FScript, unitName, text);
    } else {
        auto list = std::make_unique<TStringList>();
        list->LoadFromFile(unitName);
        text = list->Text();
    }
    std::vector<std::string> lines;
    // A unit with no text still yields an empty uses element.
    if (text.empty()) {
        lines = {"<uses unit=\"" + EscapeAttributeText(unitName) + "\">", "", "</uses>"};
    } else {
        TfsILParser unit(FScript);
        unit.SelectLanguage(FLanguage);
        unit.FUnitName = unitName;
        // The nested parser starts with the names loaded so far and uses this parser's language;
        // on success its list, with the units it loaded, comes back so they are not loaded again.
        unit.FUsedUnits = FUsedUnits;
        std::string tree;
        if (unit.BuildProgramTree(text)) {
            FUsedUnits = unit.FUsedUnits;
            // The unit's tree is saved as text with its XML header removed, so it can sit inside
            // this document's lines.
            tree = unit.FProgram->SaveToString();
            const std::string header = "<?xml version=\"1.0\"?>";
            if (tree.compare(0, header.size(), header) == 0) tree.erase(0, header.size());
        } else {
            // A unit that fails to parse keeps this parser's first error if it has one; otherwise
            // the message the nested parse left on the script is taken, with no position.
            if (FErrorMsg.empty()) {
                FErrorMsg = FScript->ErrorMessage;
                FErrorPos.clear();
                ++FErrorSerial;
            }
            // The error is tied to the unit whose text failed, whichever message is kept.
            FScript->ErrorUnit = unitName;
        }
        lines = {"<uses unit=\"" + EscapeAttributeText(unitName) + "\">", tree, "</uses>"};
    }
    // The tree goes in as three lines: the opening tag, the unit's tree and the closing tag.
    FLines.insert(FLines.begin() + long(lineIndex), lines.begin(), lines.end());
}

// One pass matches each child in order, stopping at the first that fails. Passes repeat until one
// fails, consumes nothing, or a required separator is missing. With text ",", the list a, b, c
// takes three passes and stops when the next character is not a comma, with the position put back
// before it.
bool TfsILParser::MatchLoop(const GrammarNode* e)
{
    int loopStart = FParser.Position();
    // Errors recorded after this point were recorded inside the loop.
    int serialAtEntry = FErrorSerial;
    int passes = 0;
    bool lastPassOk = false;
    for (;;) {
        int passStart = FParser.Position();
        bool all = true;
        for (auto& k : e->Kids)
            if (!Match(k.get())) {
                all = false;
                break;
            }
        ++passes;
        if (!all) {
            lastPassOk = false;
            break;
        }
        lastPassOk = true;
        int stop = FParser.Position();
        // The separator is read after each full pass; if the next character differs, the position
        // goes back to where the pass ended and the loop ends.
        if (e->HasText && !e->Text.empty()) {
            FParser.SkipSpaces();
            if (FParser.GetChar() != e->Text) {
                FParser.SetPosition(stop);
                break;
            }
        }
        // A pass that consumed nothing would repeat forever, so it ends the loop.
        if (FParser.Position() == passStart) break;
    }
    bool matched;
    // Two or more passes count as a match however the last pass ended; a single pass matches only
    // if it succeeded.
    if (passes >= 2) {
        matched = true;
        // Once the loop has matched, an error recorded inside it is dropped when the loop has
        // skip="1" or the error came from an element marked term="1".
        if (FErrorSerial > serialAtEntry && (e->Skip1 || FErrorTerm)) {
            FErrorMsg.clear();
            FErrorPos.clear();
            FErrorTerm = false;
        }
    } else {
        matched = lastPassOk;
    }
    // An optional loop never fails: when unmatched it goes back to where it began and answers
    // true.
    if (!matched && e->Kind == GrammarNode::gkOptionalLoop) {
        FParser.SetPosition(loopStart);
        return true;
    }
    return matched;
}

bool TfsILParser::Match(const GrammarNode* e)
{
    // Where the thread's stack runs low (the larger frames of an unoptimised
    // or sanitizer build, a thread with a small stack, a parse begun deep in a
    // script's own recursion) the match goes on on the spare stack, so the
    // same text parses alike in every build; when that is used up too, the
    // text is refused.
    if (!SpareStack::HasRoom()) {
        bool matched = false;
        SpareStack::Run([&] { matched = MatchHere(e); }, STooComplex);
        return matched;
    }
    // Each recursive match passes through Match, so the room check covers every level of nesting.
    return MatchHere(e);
}

// Loops, switches and optionals are handled first and return without emitting elements of their
// own. Any other element reads its token or referenced rule, then on success emits its node
// wrapper and add element and matches its children; on failure it records its error and puts the
// position back.
bool TfsILParser::MatchHere(const GrammarNode* e)
{
    // Deeply nested text is refused, whatever stack is left.
    struct DepthGuard {
        int& d;
        explicit DepthGuard(int& depth) : d(depth)
        {
            // The count covers both stacks, so the limit of 2500 nested matches applies wherever
            // the match runs; it is lowered again before throwing, leaving the count balanced.
            if (++d > 2500) {
                --d;
                throw Exception(STooComplex);
            }
        }
        ~DepthGuard() { --d; }
    } guard(FMatchDepth);
    using G = GrammarNode;
    // Where this element began; failures go back to it, and node elements take their position from
    // it.
    const int entryPos = FParser.Position();
    switch (e->Kind) {
    case G::gkLoop:
    case G::gkOptionalLoop:
        return MatchLoop(e);
    // Ordered choice: the first alternative that matches wins, and a token, rule or sequence
    // alternative that fails has already put the position back. An optional switch succeeds with
    // nothing matched.
    case G::gkSwitch:
    case G::gkOptionalSwitch:
        for (auto& k : e->Kids)
            if (Match(k.get())) return true;
        if (e->Kind == G::gkOptionalSwitch) return true;
        RecordError(e, entryPos);
        return false;
    // Succeeds in every case; when a child fails, the position goes back to where the optional
    // began.
    case G::gkOptional:
        for (auto& k : e->Kids)
            if (!Match(k.get())) {
                FParser.SetPosition(entryPos);
                break;
            }
        return true;
    default:
        break;
    }

    // Lines from this index on are this element's output; CloseNode trims back to it when a rule
    // fails.
    const size_t entryLine = FLines.size();
    bool matched = true;
    std::string token;
    switch (e->Kind) {
    case G::gkChar:
        if (!e->Skip0) FParser.SkipSpaces();
        token = FParser.GetChar();
        // A character with text must equal it exactly; without text, any single character matches.
        matched = !token.empty() && (!e->HasText || token == e->Text);
        break;
    case G::gkKeyword:
        token = FParser.GetWord();
        // Keywords are compared with SameName; without text, any word matches.
        matched = !token.empty() && (!e->HasText || SameName(token, e->Text));
        break;
    case G::gkIdent:
        token = FParser.GetIdent();
        matched = !token.empty();
        break;
    case G::gkNumber:
        token = FParser.GetNumber();
        matched = !token.empty();
        break;
    case G::gkString:
        token = FParser.GetString();
        matched = !token.empty();
        break;
    // Text in angle brackets becomes a call Get with that text as a quoted string argument,
    // emitted as a designator inside an expression; matched stays true here.
    case G::gkFrString: {
        token = FParser.GetAngleText();
        std::string p = FParser.GetLineColumn();
        // The token is quoted before escaping, so the string element holds a string literal.
        std::string t = EscapeAttributeText("'" + token + "'");
        Emit("<dsgn pos=\"" + p + "\">");
        Emit("<node text=\"Get\" pos=\"" + p + "\"/>");
        Emit("<expr pos=\"" + p + "\">");
        Emit("<string text=\"" + t + "\" pos=\"" + p + "\"/>");
        Emit("</expr>");
        Emit("</dsgn>");
        break;
    }
    case G::gkEol:
        matched = FParser.GetEOL();
        break;
    case G::gkRef:
        matched = Match(e->Rule);
        break;
    default:   // rule definition, sequence: the children below
        break;
    }
    // The node wrapper of a non-rule element closes here, before its children are matched; a
    // rule's wrapper closes at the end, after all its children.
    if (matched) {
        if (e->Kind != G::gkRule && !e->Node.empty()) CloseNode(e->Node, true, entryPos, entryLine);
        if (!e->Add.empty()) {
            // The emitted element's text is addtext when that attribute exists, even when empty,
            // else the token just read; its position is where the tokenizer now stands.
            std::string text = e->HasAddText ? e->AddText : token;
            Emit("<" + e->Add + " text=\"" + EscapeAttributeText(text) + "\" pos=\"" +
                 FParser.GetLineColumn() + "\"/>");
        }
        // Rules and sequences match their children in order, and the first that fails fails the
        // element.
        if (e->Kind == G::gkRule || e->Kind == G::gkSequence)
            for (auto& k : e->Kids)
                if (!Match(k.get())) {
                    matched = false;
                    break;
                }
    }
    // The error recorded is the outer element's own err, if any; the one a child recorded first
    // takes precedence, since only the first error is kept.
    if (!matched) {
        RecordError(e, entryPos);
        FParser.SetPosition(entryPos);
    }
    // A rule's wrapper is closed on success and on failure alike: on failure CloseNode removes the
    // rule's lines.
    if (e->Kind == G::gkRule && !e->Node.empty()) CloseNode(e->Node, matched, entryPos, entryLine);
    return matched;
}

// Resets the output and the error, then matches the program rule. On success the lines become the
// program document with the grammar's types appended; the script is given the message and position
// either way.
bool TfsILParser::BuildProgramTree(const std::string& text)
{
    FParser.SetText(text);
    FLines.clear();
    FErrorMsg.clear();
    FErrorPos.clear();
    FErrorTerm = false;
    // A first line #language name switches the grammar. The name runs from just after the nine
    // characters of #language to the line end and is trimmed.
    if (text.size() > 9 && text[0] == '#' && SameName(text.substr(1, 8), "language")) {
        size_t eol = text.find_first_of("\r\n");
        std::string lang = Trim(text.substr(9, eol == std::string::npos ? std::string::npos : eol - 9));
        SelectLanguage(lang);
        FParser.SetText(text);
        // Positions count from 1, so eol + 1 is the line break itself; for a CR LF pair it moves
        // on to the LF. Without a line end the position is past the text, leaving nothing to
        // parse.
        int p = eol == std::string::npos ? int(text.size()) + 1 : int(eol) + 1;
        if (eol != std::string::npos && text[eol] == '\r' && eol + 1 < text.size() && text[eol + 1] == '\n') ++p;
        FParser.SetPosition(p);
    }
    // Without a directive or an earlier SelectLanguage, the script's syntax type chooses the
    // grammar.
    if (!FGrammar) SelectLanguage(FScript->SyntaxType());
    const GrammarNode* program = FGrammar->Program;
    bool ok = false;
    // Only the too-complex error becomes a parse error with the current position; any other
    // exception passes to the caller.
    try {
        ok = Match(program);
    } catch (const Exception& e) {
        if (e.Message() != STooComplex) throw;
        FErrorMsg = STooComplex;
        FErrorPos = FParser.GetLineColumn();
        ok = false;
    }
    // With a complete attribute on the program rule, only blanks and line ends may follow the
    // match; anything else is an error named by that attribute, or Statement expected when the
    // table has no such name.
    if (ok && FErrorMsg.empty() && !program->Complete.empty()) {
        // The whole text must be a program: what is left is an error, not
        // code silently dropped.
        FParser.SkipSpaces();
        while (FParser.Position() <= FParser.Size()) {
            if (!FParser.GetEOL()) break;
            FParser.SkipSpaces();
        }
        if (FParser.Position() <= FParser.Size()) {
            auto it = FGrammar->Errors.find(Lower(program->Complete));
            FErrorMsg = it != FGrammar->Errors.end() ? it->second : "Statement expected";
            FErrorPos = FParser.GetLineColumn();
        }
    }
    // A recorded error fails the parse even when the program rule matched, unless a loop dropped
    // it.
    ok = ok && FErrorMsg.empty();
    if (ok) {
        std::string xml = "<?xml version=\"1.0\"?><program>";
        // The total size is summed first, so the document text is built without growing again.
        size_t total = xml.size() + 16;
        for (auto& l : FLines) total += l.size();
        xml.reserve(total);
        for (auto& l : FLines) xml += l;
        xml += "</program>";
        FProgram = std::make_unique<TfsXMLDocument>();
        FProgram->LoadFromString(xml);
        // The grammar's types section becomes the last child of the program root; ResolveTypeAlias
        // finds it there.
        TfsXMLItem* types = FProgram->Root()->Add();
        types->Assign(FGrammar->Doc->Root()->FindItem("types"));
    }
    // On success both are set empty, so the script's error state always follows the last parse.
    FScript->ErrorMessage = FErrorMsg;
    FScript->ErrorPosition = FErrorPos;
    return ok;
}

// ---- building ---------------------------------------------------------------------------

TfsILParser::TfsILParser(TfsScript* script) : FScript(script) {}

TfsILParser::~TfsILParser() = default;

// Sets the element whose types child resolves aliases and the unit name given to the statements
// built.
void TfsILParser::SetBuildContext(TfsXMLItem* programElement, const std::string& unitName)
{
    FProgramElement = programElement;
    FUnitName = unitName;
}

// FLastPos follows the last element that has a position; elements without one leave it as it was.
// BuildProgram reports it when building throws.
void TfsILParser::SetPos(TfsXMLItem* element)
{
    std::string p = element->Prop("pos");
    if (!p.empty()) FLastPos = p;
}

// Every build error is an exception; BuildProgram catches it and turns it into the script's error
// state.
void TfsILParser::Error(const std::string& msg) { throw Exception(msg); }

namespace {

// Only direct children, matched by exact name; null when there is none.
TfsXMLItem* Child(TfsXMLItem* e, const char* name)
{
    for (int i = 0; i < e->Count(); ++i)
        if (e->Items(i)->Name() == name) return e->Items(i);
    return nullptr;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Variables and parameters are read through GetValue; other items through their Value field.
bool IsValueHolder(TfsCustomVariable* v)
{
    return dynamic_cast<TfsVariable*>(v) || dynamic_cast<TfsParamItem*>(v);
}

// Strings and characters get a string variable. Initial values: Null for stArray and the kinds
// after it, false for Boolean, an empty string for text, 0 for the rest.
TfsVariable* MakeVariable(const std::string& name, TfsScriptType kind, const std::string& typeName)
{
    TfsVariable* v = (kind == stString || kind == stChar) ? new TfsStringVariable(name, kind, typeName)
                                                           : new TfsVariable(name, kind, typeName);
    if (kind >= stArray) v->Value = Null();
    else if (kind == stBoolean) v->Value = Variant(false);
    else if (kind == stChar || kind == stString) v->Value = Variant(std::string());
    else v->Value = Variant(0);
    return v;
}

// Sets the depth for a scope and restores the saved depth when the scope ends, also when building
// throws.
struct LoopDepthGuard {
    int& depth;
    int saved;
    LoopDepthGuard(int& d, int value) : depth(d), saved(d) { depth = value; }
    ~LoopDepthGuard() { depth = saved; }
};

}  // namespace

// Builds the whole program document into the script. Any std::exception ends the build: its
// message, or Error when the message is empty, becomes the script's error together with the last
// position and unit seen.
void TfsILParser::BuildProgram()
{
    FWithList.clear();
    FHostTreeUnits.clear();
    FScript->ErrorUnit.clear();
    FUnitName.clear();
    try {
        // Aliases resolve from the main document's types until a unit switches the element.
        FProgramElement = FProgram->Root();
        BuildBlock(FProgram->Root(), FScript);
        FScript->ErrorPosition.clear();
    } catch (const std::exception& e) {
        // FUnitName is not restored by a uses block that throws, so the error names the unit where
        // building stopped.
        FScript->ErrorMessage = *e.what() ? e.what() : "Error";
        FScript->ErrorPosition = FLastPos;
        FScript->ErrorUnit = FUnitName;
    }
}

// The name is replaced by the type attribute of its entry in the current element's types child; it
// comes back unchanged when there is no types child, no entry, or an empty type.
std::string TfsILParser::ResolveTypeAlias(const std::string& typeName) const
{
    if (!FProgramElement) return typeName;
    TfsXMLItem* types = Child(FProgramElement, "types");
    if (!types) return typeName;
    int i = types->Find(typeName);
    if (i < 0) return typeName;
    std::string t = types->Items(i)->Prop("type");
    return t.empty() ? typeName : t;
}

// Routines are declared before any statement is built, so a call may come before the routine in
// the text.
void TfsILParser::BuildBlock(TfsXMLItem* element, TfsScript* script)
{
    DeclareRoutines(element, script);
    TfsStatement* main = script->MainProgram();
    // Each script gets one main statement list; later blocks built into the same script, used
    // units included, append to it.
    if (!main) {
        script->SetMainProgram(std::make_unique<TfsStatement>(script, element->Prop("pos"), FUnitName));
        main = script->MainProgram();
    }
    for (int i = 0; i < element->Count(); ++i) BuildStatement(element->Items(i), script, main);
}

// Descends into compound statements but not into routines: a nested routine is declared when its
// enclosing routine's body is built.
void TfsILParser::DeclareRoutines(TfsXMLItem* element, TfsScript* script)
{
    for (int i = 0; i < element->Count(); ++i) {
        TfsXMLItem* c = element->Items(i);
        if (c->Name() == "procedure" || c->Name() == "function") DeclareRoutine(c, script);
        else if (c->Name() == "compoundstmt") DeclareRoutines(c, script);
    }
}

// Adds a routine, its Result variable and its parameters to the script; its body is built later,
// by BuildStatement.
void TfsILParser::DeclareRoutine(TfsXMLItem* e, TfsScript* script)
{
    SetPos(e);
    TfsXMLItem* nameEl = Child(e, "name");
    std::string name = nameEl ? nameEl->Prop("text") : std::string();
    if (nameEl) SetPos(nameEl);
    // Redeclaration is checked in this scope only, so a routine may hide a name of an outer scope.
    if (script->FindLocal(name)) Error(SIdRedeclared + Quoted(name));
    bool isFunction = e->Name() == "function";
    TfsScriptType kind = stVariant;
    std::string typeName;
    if (isFunction) {
        if (TfsXMLItem* t = Child(e, "type")) {
            std::string raw = t->Prop("text");
            // A function declared as returning void becomes a procedure.
            if (SameName(raw, "void")) {
                isFunction = false;
            } else {
                typeName = ResolveTypeAlias(raw);
                kind = TypeKindOfName(typeName, script);
                if (kind == stClass && !script->FindClass(typeName)) Error(SUnknownType + Quoted(typeName));
            }
        }
        // A function without a declared type returns a Variant.
    }
    // Procedures are typed Variant with no type name; the routine is read-only, so it cannot be
    // assigned to.
    auto* proc = new TfsProcVariable(name, isFunction ? kind : stVariant, isFunction ? typeName : "", script, isFunction);
    proc->SourcePosition = e->Prop("pos");
    proc->IsReadOnly = true;
    // Late-bound names inside the routine are built with its language.
    proc->LocalScript->SetSyntaxType(FLanguage.empty() ? script->SyntaxType() : FLanguage);
    // Added to the outer script before its parameters, which go into its own local script.
    script->Add(name, proc);
    if (isFunction) {
        TfsVariable* r = MakeVariable("Result", kind, typeName);
        // A Variant Result starts as Null, where MakeVariable would have given 0.
        if (kind == stVariant) r->Value = Null();
        proc->LocalScript->Add("Result", r);
        proc->LinkedItem = r;
    }
    // A varparams element makes the next var group by reference; a varparam element inside a group
    // makes only the next name by reference.
    for (int i = 0; i < e->Count(); ++i) {
        TfsXMLItem* params = e->Items(i);
        if (params->Name() != "parameters") continue;
        bool groupIsVar = false;
        for (int g = 0; g < params->Count(); ++g) {
            TfsXMLItem* group = params->Items(g);
            if (group->Name() == "varparams") {
                groupIsVar = true;
                continue;
            }
            if (group->Name() != "var") continue;
            TfsXMLItem* typeEl = Child(group, "type");
            std::string tn = ResolveTypeAlias(typeEl ? typeEl->Prop("text") : "Variant");
            TfsScriptType k = TypeKindOfName(tn, script);
            if (k == stClass && !script->FindClass(tn)) Error(SUnknownType + Quoted(tn));
            if (Child(group, "array")) k = stArray;
            // The positions of the first name and the first type tell a type-first group from a
            // names-first one.
            int firstIdent = -1, firstType = -1;
            for (int j = 0; j < group->Count(); ++j) {
                if (group->Items(j)->Name() == "ident" && firstIdent < 0) firstIdent = j;
                if (group->Items(j)->Name() == "type" && firstType < 0) firstType = j;
            }
            // In a type-first group the default belongs to the name it follows, up to the next
            // name: for type, a, init, b, the init belongs to a and b has none. In a names-first
            // group, any init in the group applies to every name, the last one winning.
            bool typeFirst = firstType >= 0 && firstType < firstIdent;
            bool nextIsVar = false;
            for (int j = 0; j < group->Count(); ++j) {
                TfsXMLItem* c = group->Items(j);
                SetPos(c);
                // The mark holds for one name only and is cleared once that parameter is made.
                if (c->Name() == "varparam") {
                    nextIsVar = true;
                    continue;
                }
                if (c->Name() != "ident") continue;
                std::string pn = c->Prop("text");
                if (proc->LocalScript->FindLocal(pn)) Error(SIdRedeclared + Quoted(pn));
                // the default value: the init that belongs to this name
                TfsXMLItem* init = nullptr;
                for (int m = typeFirst ? j + 1 : 0; m < group->Count(); ++m) {
                    TfsXMLItem* x = group->Items(m);
                    if (typeFirst && x->Name() == "ident") break;
                    if (x->Name() == "init") init = x;
                }
                Variant def = Null();
                // The default is built and evaluated once, here, and the parameter starts with
                // that value.
                if (init && init->Count() > 0) {
                    std::unique_ptr<TfsExpression> x(BuildExpression(init->Items(0), script));
                    def = x->GetValue();
                }
                // A parameter with an init counts as optional; CheckParams fills missing trailing
                // arguments from DefValue.
                auto* param = new TfsParamItem(pn, k, tn, init != nullptr, groupIsVar || nextIsVar);
                param->DefValue = def;
                param->Value = def;
                nextIsVar = false;
                proc->AddParam(param);
                proc->LocalScript->Add(pn, param);
            }
            groupIsVar = false;
        }
    }
}

// Adds variables to the script; each initial value becomes an assignment statement appended to
// list where the declaration stands.
void TfsILParser::DeclareVars(TfsXMLItem* e, TfsScript* script, TfsStatement* list)
{
    int firstIdent = -1, firstType = -1;
    for (int j = 0; j < e->Count(); ++j) {
        if (e->Items(j)->Name() == "ident" && firstIdent < 0) firstIdent = j;
        if (e->Items(j)->Name() == "type" && firstType < 0) firstType = j;
    }
    // Names share one type; without a type element they are Variants. Array and init elements are
    // matched to names as for parameters.
    bool typeFirst = firstType >= 0 && firstType < firstIdent;
    // The error names the type as written, before alias resolution.
    std::string typeText = firstType >= 0 ? e->Items(firstType)->Prop("text") : "Variant";
    if (firstType >= 0) SetPos(e->Items(firstType));
    std::string tn = ResolveTypeAlias(typeText);
    TfsScriptType kind = TypeKindOfName(tn, script);
    if (kind == stClass && !script->FindClass(tn)) Error(SUnknownType + Quoted(typeText));
    for (int j = 0; j < e->Count(); ++j) {
        TfsXMLItem* c = e->Items(j);
        if (c->Name() != "ident") continue;
        SetPos(c);
        std::string name = c->Prop("text");
        if (script->FindLocal(name)) Error(SIdRedeclared + Quoted(name));
        TfsXMLItem* arr = nullptr;
        TfsXMLItem* init = nullptr;
        // As in parameter groups, a type-first element ties an array or init to the name before
        // it; otherwise the group's last ones apply to every name.
        for (int m = typeFirst ? j + 1 : 0; m < e->Count(); ++m) {
            TfsXMLItem* x = e->Items(m);
            if (typeFirst && x->Name() == "ident") break;
            if (x->Name() == "array") arr = x;
            if (x->Name() == "init") init = x;
        }
        TfsVariable* v;
        if (arr) {
            std::vector<int> bounds;
            for (int d = 0; d < arr->Count(); ++d) {
                TfsXMLItem* dim = arr->Items(d);
                if (dim->Name() != "dim") continue;
                SetPos(dim);
                std::vector<int> vals;
                for (int q = 0; q < dim->Count(); ++q) {
                    if (dim->Items(q)->Name() != "expr") continue;
                    std::unique_ptr<TfsExpression> x(BuildExpression(dim->Items(q), script));
                    vals.push_back(x->GetValue().AsInteger());
                }
                // One expression N gives bounds 0 to N - 1, two give the low and high bounds: [10]
                // makes 0..9, [1, 5] makes 1..5. Dimension expressions are evaluated here, at
                // build time.
                if (vals.size() == 1) {
                    bounds.push_back(0);
                    bounds.push_back(vals[0] - 1);
                } else if (vals.size() >= 2) {
                    bounds.push_back(vals[0]);
                    bounds.push_back(vals[1]);
                }
            }
            // Without any dimension the array has a single element, index 0.
            if (bounds.empty()) bounds = {0, 0};
            // Two bounds per dimension, so more than 64 dimensions are refused.
            if (bounds.size() > 128) Error(STooManyDims);
            Variant value = VarArrayCreate(bounds, varVariant);
            v = new TfsVariable(name, stArray, tn);
            v->Value = value;
            // An unnamed helper with one Integer index per dimension and the declared element
            // type; linked to the variable so BuildDesignator uses it for that array's indexing.
            auto* helper = new TfsArrayHelper("", kind, tn);
            for (size_t d = 0; d < bounds.size() / 2; ++d)
                helper->AddParam(new TfsParamItem("p" + std::to_string(d), stInteger, "Integer", false, false));
            script->Add(name, v);
            script->Add("", helper);
            v->LinkedItem = helper;
        } else {
            v = MakeVariable(name, kind, tn);
            script->Add(name, v);
        }
        // The initial value is an ordinary assignment statement, checked like one, and runs when
        // the list runs, not at build time.
        if (init && init->Count() > 0) {
            auto d = std::make_unique<TfsVariableDesignator>(script);
            d->LinkedItem = v;
            d->Kind = v->Kind;
            d->TypeName = v->TypeName;
            d->DesignatorKind = 1;
            std::unique_ptr<TfsExpression> x = BuildExpression(init->Items(0), script);
            CheckAssign(v, x.get(), script);
            auto st = std::make_unique<TfsAssignmentStmt>(script, init->Prop("pos"), FUnitName);
            st->Setup(std::move(d), std::move(x));
            list->Add(std::move(st));
        }
    }
}

// A constant's value, type and type name come from its expression, evaluated once here; the
// variable is read-only.
void TfsILParser::DeclareConst(TfsXMLItem* e, TfsScript* script)
{
    TfsXMLItem* id = Child(e, "ident");
    TfsXMLItem* ex = Child(e, "expr");
    // An element without a name or an expression adds nothing.
    if (!id || !ex) return;
    SetPos(id);
    std::string name = id->Prop("text");
    if (script->FindLocal(name)) Error(SIdRedeclared + Quoted(name));
    std::unique_ptr<TfsExpression> x(BuildExpression(ex, script));
    TfsVariable* v = MakeVariable(name, x->Kind, x->TypeName);
    v->SetValue(x->GetValue());
    v->IsReadOnly = true;
    script->Add(name, v);
}

// Raises incompatible types naming the target's type first, then the source's.
void TfsILParser::CheckAssign(TfsCustomVariable* target, TfsCustomVariable* source, TfsScript* script)
{
    if (!AssignCompatible(target, source, script))
        Error(std::string(SIncompatibleTypes) + ": '" + target->GetFullTypeName() + "', '" +
              source->GetFullTypeName() + "'");
}

// Checks each step's argument count and types against its item's parameters and fills in defaults.
void TfsILParser::CheckParams(TfsDesignator* d, TfsScript* script)
{
    for (int i = 0; i < d->StepCount(); ++i) {
        TfsDesignatorItem* st = d->Steps(i);
        TfsCustomVariable* ref = st->Ref;
        // Late-bound steps and OLE steps are skipped: their parameters are not known while
        // building.
        if (dynamic_cast<TfsDesignator*>(ref) || dynamic_cast<TfsOLEHelper*>(ref)) continue;
        int na = int(st->Args.size());
        // The argument count must lie between the required count and the parameter count; the
        // error points at the step.
        if (na < ref->RequiredCount()) {
            FLastPos = st->SourcePosition;
            Error(SNotEnoughParams);
        }
        if (na > ref->Count()) {
            FLastPos = st->SourcePosition;
            Error(STooManyParams);
        }
        // Missing trailing arguments become constant expressions holding the parameter's default,
        // typed as the parameter.
        for (int j = na; j < ref->Count(); ++j) {
            auto x = std::make_unique<TfsExpression>(script);
            x->AddOperand(ref->Params(j)->DefValue);
            x->Finish();
            x->Kind = ref->Params(j)->Kind;
            x->TypeName = ref->Params(j)->TypeName;
            st->Args.push_back(std::move(x));
        }
        for (int j = 0; j < na; ++j) {
            TfsParamItem* p = ref->Params(j);
            TfsCustomExpression* a = st->Args[size_t(j)].get();
            if (!AssignCompatible(p, a, script))
                Error(std::string(SIncompatibleTypes) + ": '" + p->GetFullTypeName() + "', '" +
                      a->GetFullTypeName() + "'");
            // A by-reference argument must be an expression whose operand item is neither
            // read-only nor constant.
            if (p->IsVarParam) {
                auto* x = dynamic_cast<TfsExpression*>(a);
                if (!x || !x->OperandItem() || x->IsReadOnly || x->IsConstant()) Error(SVarRequired);
            }
        }
    }
}

// Builds a name path from node elements, each adding a step, and expr elements, each an argument
// of the last step. mode 1 appends the class's Create, as in new; mode 2 appends TObject's Free,
// as in delete. Where the type of a step cannot be known while building, a late-bound designator
// is answered instead, unless RunTimeBuild is set, when an error is raised.
std::unique_ptr<TfsDesignator> TfsILParser::BuildDesignator(TfsXMLItem* element, TfsScript* script, int mode)
{
    SetPos(element);
    auto d = std::make_unique<TfsDesignator>(script);
    d->SourcePosition = element->Prop("pos");
    const int n = element->Count();
    int start = 0;
    // @Name needs exactly the marker and one name; it yields a read-only string constant holding
    // the name.
    if (n > 0 && element->Items(0)->Name() == "addr") {
        if (n != 2) Error(SVarRequired);
        // @Handler gives the routine's name, the form events are set with.
        auto* c = new TfsStringVariable("", stString, "String");
        c->Str = element->Items(1)->Prop("text");
        c->IsReadOnly = true;
        script->Add("", c);
        d->AddStep(c, d->SourcePosition);
        d->Finish();
        return d;
    }
    // The kind and type name of what the steps so far yield; they choose how the next step is
    // found.
    TfsScriptType curKind = stVariant;
    std::string curType;
    bool ole = false;
    // The late-bound designator keeps a copy of the element and builds it at first run; its type
    // is Variant until then.
    auto lateBind = [&](TfsXMLItem* el) {
        auto late = std::make_unique<TfsDesignator>(script);
        late->SourcePosition = element->Prop("pos");
        late->SetLateBinding(el, FUnitName);
        late->Kind = stVariant;
        return late;
    };
    for (int i = start; i < n; ++i) {
        TfsXMLItem* c = element->Items(i);
        SetPos(c);
        const std::string pos = FLastPos;
        // An argument goes to the step before it; an argument with no step before it is an
        // undeclared-name error.
        if (c->Name() == "expr") {
            TfsDesignatorItem* last = d->LastStep();
            if (!last) Error(SIdUndeclared);
            last->Args.push_back(BuildExpression(c, script));
            // An OLE step gains an optional Variant parameter for each argument beyond those it
            // has.
            if (ole && last->Ref->Count() < int(last->Args.size()))
                last->Ref->AddParam(new TfsParamItem("p" + std::to_string(last->Args.size()), stVariant, "", true, false));
            continue;
        }
        if (c->Name() != "node") continue;
        const std::string text = c->Prop("text");
        TfsDesignatorItem* prev = d->LastStep();
        if (!prev) {
            // the first name: through the with list, then the scope chain
            for (size_t w = FWithList.size(); w-- > 0;) {
                if (FWithList[w].Script != script) continue;
                TfsCustomVariable* hidden = script->FindLocal(FWithList[w].VarName);
                if (!hidden) continue;
                if (hidden->Kind == stClass) {
                    TfsClassVariable* cls = script->FindClass(hidden->TypeName);
                    if (cls && cls->FindMember(text)) {
                        d->AddStep(hidden, pos);
                        curKind = stClass;
                        curType = hidden->TypeName;
                        prev = d->LastStep();
                        break;
                    }
                } else if (hidden->Kind == stVariant && !script->Find(text) && !RunTimeBuild) {
                    // When the with target is a Variant and the name is not known, the designator
                    // is late-bound with the hidden variable's name put in front, as if written in
                    // full.
                    TfsXMLItem copy;
                    copy.Assign(element);
                    auto* first = new TfsXMLItem;
                    first->SetName("node");
                    first->SetText("text=\"" + fs_xml::EscapeAttributeText(FWithList[w].VarName) + "\"");
                    copy.InsertItem(0, first);
                    return lateBind(&copy);
                }
            }
            // Not found through with: the name is looked up through the scope chain.
            if (!prev) {
                TfsCustomVariable* item = script->Find(text);
                if (!item) {
                    // When declarations are not required, an unknown name becomes a new Variant
                    // variable starting as Null.
                    if (NeedDeclareVars) Error(SIdUndeclared + Quoted(text));
                    item = MakeVariable(text, stVariant, "Variant");
                    item->Value = Null();
                    script->Add(text, item);
                }
                d->AddStep(item, pos);
                curKind = item->Kind;
                curType = item->TypeName;
                // new: the first name must be a class, and its Create becomes the next step, typed
                // as that class.
                if (mode == 1) {
                    auto* cls = dynamic_cast<TfsClassVariable*>(item);
                    if (!cls) Error(SClassRequired);
                    TfsCustomHelper* create = cls->FindMember("Create");
                    if (!create) Error(SIdUndeclared + Quoted("Create"));
                    d->AddStep(create, pos);
                    curKind = stClass;
                    curType = cls->Name;
                }
                continue;
            }
        }
        // a later step: a member or an index of what the step before yields
        if (ole) {
            // After an OLE value every name becomes an OLE helper step; "[" only marks arguments.
            if (text != "[") {
                auto* h = new TfsOLEHelper(text);
                script->Add("", h);
                d->AddStep(h, pos);
            }
            continue;
        }
        // An index method must be followed by "[" before anything else, and then counts as
        // indexed.
        if (auto* m = dynamic_cast<TfsMethodHelper*>(prev->Ref); m && m->IsIndexMethod && !prev->Indexed) {
            if (text != "[") Error(SIndexRequired);
            prev->Indexed = true;
            continue;
        }
        // A constructor yields an object of the class, so the next step is a member lookup.
        if (curKind == stConstructor) curKind = stClass;
        // A Variant step is typed by the value it holds now, at build time.
        if (curKind == stVariant) {
            TfsCustomVariable* pr = prev->Ref;
            // The value is read now, so a Variant that gets its value only at run time is
            // late-bound.
            Variant value = IsValueHolder(pr) ? pr->GetValue() : pr->Value;
            TVarType t = value.VType();
            // An empty or Null value cannot be typed while building.
            if (t == varNull || t == varEmpty) {
                if (RunTimeBuild) Error(SNilObject + text);
                return lateBind(element);
            }
            // A string value takes character indexing.
            if (t == varString || t == varOleStr) {
                curKind = stString;
            } else if (t == varDispatch) {
                ole = true;
                if (text != "[") {
                    auto* h = new TfsOLEHelper(text);
                    script->Add("", h);
                    d->AddStep(h, pos);
                }
                continue;
            } else if (value.IsArray()) {
                if (text != "[") Error(SIndexRequired);
                d->AddStep(script->Find("__ArrayHelper"), pos);
                curKind = stVariant;
                curType.clear();
                continue;
            } else if (VarIsOrdinal(value) && t != varBoolean) {
                // Only handles from 1 to 0xFFFFFFFF are looked up; 0, a negative number or a value
                // that resolves to no registered class is late-bound.
                int64_t h = fs_iinterpreter::HandleOfVar(value);
                TObject* obj = (h > 0 && h <= 0xFFFFFFFFll) ? ObjectHandles::Resolve(uint32_t(h)) : nullptr;
                TfsClassVariable* cls = obj ? script->FindClassByType(obj->ClassType()) : nullptr;
                if (!cls) {
                    if (RunTimeBuild) Error(SInvalidObject + text);
                    return lateBind(element);
                }
                curKind = stClass;
                curType = cls->Name;
            } else {
                // Any other value, a Boolean among them, cannot have members.
                if (RunTimeBuild) Error(SClassRequired);
                return lateBind(element);
            }
        }
        TfsCustomVariable* stepItem = nullptr;
        switch (curKind) {
        // A string or character can only be indexed, and yields a Char.
        case stString:
        case stChar:
            if (text != "[") Error(SStringError);
            stepItem = script->Find("__StringHelper");
            d->AddStep(stepItem, pos);
            curKind = stChar;
            curType = "Char";
            continue;
        // Classes are found by script name, then through the platform class of that name.
        case stClass: {
            TfsClassVariable* cls = script->FindClass(curType);
            // Covers platform classes whose script class is found only by type.
            if (!cls)
                if (TClass k = GetClass(curType)) cls = script->FindClassByType(k);
            if (!cls) Error(SUnknownType + Quoted(curType));
            // "[" goes to the class's default property, marked indexed.
            if (text == "[") {
                if (!cls->DefaultProperty) Error(FormatMsg(SClassError, cls->Name));
                d->AddStep(cls->DefaultProperty, pos)->Indexed = true;
                stepItem = cls->DefaultProperty;
            } else {
                TfsCustomHelper* m = cls->FindMember(text);
                if (!m) Error(SIdUndeclared + Quoted(text));
                d->AddStep(m, pos);
                stepItem = m;
            }
            // A constructor keeps the current class type, so members of the built object can
            // follow.
            if (stepItem->Kind == stConstructor) {
                curKind = stClass;
            } else {
                curKind = stepItem->Kind;
                curType = stepItem->TypeName;
            }
            continue;
        }
        // A declared array uses its own helper when it was declared with one, else the general
        // array helper.
        case stArray: {
            if (text != "[") Error(SArrayRequired);
            // The helper fixes the element type: an Integer array's element is Integer.
            TfsCustomVariable* helper = prev->Ref->LinkedItem;
            if (!dynamic_cast<TfsArrayHelper*>(helper)) helper = script->Find("__ArrayHelper");
            d->AddStep(helper, pos);
            curKind = helper->Kind;
            curType = helper->TypeName;
            continue;
        }
        default:
            Error(SArrayRequired);
        }
    }
    // delete: the path must yield an object or a Variant; Free is appended as the last step.
    if (mode == 2) {
        if (d->StepCount() == 0 || (curKind != stClass && curKind != stVariant)) Error(SClassRequired);
        TfsClassVariable* obj = script->FindClass("TObject");
        TfsCustomHelper* freeM = obj ? obj->FindMember("Free") : nullptr;
        if (!freeM) Error(SIdUndeclared + Quoted("Free"));
        d->AddStep(freeM, FLastPos);
    }
    // Only argument elements, or no elements at all, leave no step.
    if (d->StepCount() == 0) Error(SIdUndeclared);
    // Default arguments are filled in before the type is decided.
    CheckParams(d.get(), script);
    d->Finish();
    // The fast form takes over the steps when one applies; the general designator is answered
    // otherwise.
    if (auto fast = d->MakeFastForm()) return fast;
    return d;
}

// Feeds the expression's items to TfsExpression in document order, flattening nested expressions,
// then finishes the tree.
std::unique_ptr<TfsExpression> TfsILParser::BuildExpression(TfsXMLItem* element, TfsScript* script)
{
    SetPos(element);
    auto x = std::make_unique<TfsExpression>(script);
    std::string startPos = element->Prop("pos");
    std::string endPos = element->Prop("pos1");
    // Nested expr elements are added in place, so the flat infix sequence is the same at any
    // nesting.
    std::function<void(TfsXMLItem*)> add = [&](TfsXMLItem* el) {
        for (int i = 0; i < el->Count(); ++i) {
            TfsXMLItem* c = el->Items(i);
            SetPos(c);
            x->SourcePositionNow = FLastPos;
            const std::string& nm = c->Name();
            if (nm == "op") x->AddOperator(c->Prop("text"));
            else if (nm == "number" || nm == "string") x->AddOperand(ConstTextToVariant(c->Prop("text")));
            else if (nm == "dsgn") x->AddDesignator(BuildDesignator(c, script, 0));
            else if (nm == "set") x->AddSet(BuildSet(c, script));
            else if (nm == "new" && c->Count() > 0) x->AddDesignator(BuildDesignator(c->Items(0), script, 1));
            else if (nm == "expr") add(c);
        }
    };
    add(element);
    // The source text is cut between the start and end positions from the text this parser holds;
    // it stays empty when either position is missing or the parser holds no text.
    if (!startPos.empty() && !endPos.empty() && FParser.Size() > 0) {
        auto a = SourcePosToPoint(startPos), b = SourcePosToPoint(endPos);
        int p1 = FParser.LineColumnToPosition(a.X, a.Y), p2 = FParser.LineColumnToPosition(b.X, b.Y);
        // Positions count from 1, so the cut starts at p1 - 1 and takes p2 - p1 characters, then
        // is trimmed.
        if (p1 >= 1 && p2 >= p1 && p2 - 1 <= FParser.Size())
            x->Source = Trim(FParser.Text().substr(size_t(p1 - 1), size_t(p2 - p1)));
    }
    std::string errPos;
    // The error points at the position Finish reports, when it reports one; a missing operand
    // gives expression expected, any other failure incompatible types.
    if (!x->Finish(&errPos)) {
        if (!errPos.empty()) FLastPos = errPos;
        Error(x->MissingOperand() ? SExpressionExpected : SIncompatibleTypes);
    }
    return x;
}

// Builds a set constructor from its expressions; a range element adds a null item where it stands.
std::unique_ptr<TfsSetExpression> TfsILParser::BuildSet(TfsXMLItem* element, TfsScript* script)
{
    auto s = std::make_unique<TfsSetExpression>();
    for (int i = 0; i < element->Count(); ++i) {
        TfsXMLItem* c = element->Items(i);
        // For expr, range, expr the items are the first value, null, the last value, marking a
        // range.
        if (c->Name() == "expr") s->Items.push_back(BuildExpression(c, script));
        else if (c->Name() == "range") s->Items.push_back(nullptr);
    }
    return s;
}

// Returns list so the caller can go on with it.
TfsStatement* TfsILParser::BuildBody(TfsXMLItem* element, TfsScript* script, TfsStatement* list)
{
    for (int i = 0; i < element->Count(); ++i) BuildStatement(element->Items(i), script, list);
    return list;
}

// Builds one element into list. Declarations, routine bodies, uses blocks, with and bodies add to
// the script or to list themselves and return; every other statement is built into st and added at
// the end.
void TfsILParser::BuildStatement(TfsXMLItem* e, TfsScript* script, TfsStatement* list)
{
    const std::string& nm = e->Name();
    SetPos(e);
    const std::string pos = e->Prop("pos");
    bool executable = true;

    // A compound statement's children go straight into the current list.
    if (nm == "compoundstmt") {
        BuildBody(e, script, list);
        return;
    }
    if (nm == "var") {
        DeclareVars(e, script, list);
        return;
    }
    if (nm == "const") {
        DeclareConst(e, script);
        return;
    }
    // The body is built into the routine's own script. The loop depth is set to 0 and the with
    // list restored afterwards, so neither carries into or out of the routine.
    if (nm == "procedure" || nm == "function") {
        TfsXMLItem* nameEl = Child(e, "name");
        auto* proc = dynamic_cast<TfsProcVariable*>(script->FindLocal(nameEl ? nameEl->Prop("text") : ""));
        if (!proc) return;
        // A break in a routine declared inside a loop is still refused.
        LoopDepthGuard guard(FLoopDepth, 0);
        auto savedWith = FWithList;
        BuildBlock(e, proc->LocalScript);
        FWithList = savedWith;
        return;
    }
    // A host handler may supply a prepared tree for the unit; such a unit is built once per name.
    // Otherwise the unit trees inlined while parsing are built.
    if (nm == "uses") {
        std::string unit = e->Prop("unit");
        std::string text;
        // The handler is asked each time a uses element is built.
        if (FScript->OnGetILUnit) FScript->OnGetILUnit(FScript, unit, text);
        // A unit already built from a host tree adds nothing.
        if (!text.empty()) {
            for (const auto& u : FHostTreeUnits)
                if (SameName(u, unit)) return;
            FHostTreeUnits.push_back(unit);
        }
        std::string savedUnit = FUnitName;
        TfsXMLItem* savedProgram = FProgramElement;
        FUnitName = unit;
        // The unit's own element becomes the program element while it is built, so its type
        // aliases apply.
        if (!text.empty()) {
            TfsXMLDocument doc;
            doc.LoadFromString(text);
            FProgramElement = doc.Root();
            BuildBlock(doc.Root(), script);
        } else {
            for (int i = 0; i < e->Count(); ++i) {
                FProgramElement = e->Items(i);
                BuildBlock(e->Items(i), script);
            }
        }
        // Restored only when building succeeds; after a throw, BuildProgram reports the unit.
        FProgramElement = savedProgram;
        FUnitName = savedUnit;
        return;
    }

    std::unique_ptr<TfsStatement> st;
    // The designator is the first child, the expression the last, and a modificator such as += may
    // sit between.
    if (nm == "assignstmt") {
        std::unique_ptr<TfsDesignator> d = BuildDesignator(e->Items(0), script, 0);
        std::string modif;
        // The modificator is read only when there are more than two children.
        if (e->Count() > 2 && e->Items(1)->Name() == "modificator") modif = e->Items(1)->Prop("text");
        SetPos(e->Items(0));
        // Read-only targets are refused before the expression is built.
        if (d->IsReadOnly) Error(SLeftCantAssigned);
        std::unique_ptr<TfsExpression> x = BuildExpression(e->Items(e->Count() - 1), script);
        SetPos(e->Items(0));
        CheckAssign(d.get(), x.get(), script);
        // Without a written modificator, OptimizeAssignment may reduce x := x op y to y with op as
        // the modificator.
        if (modif.empty()) {
            std::string o = x->OptimizeAssignment(d.get());
            if (o != " ") modif = o;
        }
        std::unique_ptr<TfsAssignmentStmt> a;
        // Only + - * / make an operator assignment; any other modificator makes a plain one.
        if (modif == "+" || modif == "-" || modif == "*" || modif == "/")
            a = std::make_unique<TfsAssignOpStmt>(script, pos, FUnitName, modif[0]);
        else
            a = std::make_unique<TfsAssignmentStmt>(script, pos, FUnitName);
        a->Setup(std::move(d), std::move(x));
        st = std::move(a);
    } else if (nm == "callstmt") {
        std::unique_ptr<TfsDesignator> d = BuildDesignator(e->Items(0), script, 0);
        std::string modif;
        if (e->Count() > 1) {
            std::string t = e->Items(1)->Prop("text");
            // ++ maps to "+", -- to "-"; any other text clears the modificator.
            modif = t == "++" || t == "+" ? "+" : t == "--" || t == "-" ? "-" : "";
            if (!modif.empty() && d->IsReadOnly) Error(SLeftCantAssigned);
        }
        auto c = std::make_unique<TfsCallStmt>(script, pos, FUnitName);
        c->Designator = std::move(d);
        c->Modificator = modif;
        c->Setup();
        st = std::move(c);
    } else if (nm == "ifstmt") {
        auto s = std::make_unique<TfsIfStmt>(script, pos, FUnitName);
        s->Condition = BuildExpression(e->Items(0), script);
        // Children are placed by name, so a missing else branch leaves ElseStatements empty.
        for (int i = 1; i < e->Count(); ++i) {
            TfsXMLItem* c = e->Items(i);
            if (c->Name() == "thenstmt") BuildBody(c, script, s.get());
            else if (c->Name() == "elsestmt") BuildBody(c, script, s->ElseStatements.get());
        }
        st = std::move(s);
    } else if (nm == "casestmt") {
        auto s = std::make_unique<TfsCaseStmt>(script, pos, FUnitName);
        s->Condition = BuildExpression(e->Items(0), script);
        // Each selector's first child is its value set and the rest its statements. A child that
        // is not a selector is the else branch only when it is the last child; in any other place
        // it is ignored.
        for (int i = 1; i < e->Count(); ++i) {
            TfsXMLItem* c = e->Items(i);
            if (c->Name() == "caseselector" && c->Count() >= 1) {
                auto sel = std::make_unique<TfsCaseSelector>(script, c->Prop("pos"), FUnitName);
                SetPos(c);
                sel->SetExpression = BuildSet(c->Items(0), script);
                for (int k = 1; k < c->Count(); ++k) BuildStatement(c->Items(k), script, sel.get());
                s->Add(std::move(sel));
            } else if (i == e->Count() - 1) {
                BuildStatement(c, script, s->ElseStatements.get());
            }
        }
        st = std::move(s);
    } else if (nm == "forstmt" || nm == "vbforstmt") {
        TfsXMLItem* id = e->Items(0);
        SetPos(id);
        TfsCustomVariable* v = script->Find(id->Prop("text"));
        // When declarations are not required, an unknown loop variable becomes a new Variant
        // variable.
        if (!v && !NeedDeclareVars) {
            v = MakeVariable(id->Prop("text"), stVariant, "Variant");
            script->Add(id->Prop("text"), v);
        }
        if (!v) Error(SIdUndeclared + Quoted(id->Prop("text")));
        // The loop variable must be a writable variable or parameter of type Integer, Float or
        // Variant.
        if (!IsValueHolder(v) || v->IsReadOnly || !(v->Kind == stInteger || v->Kind == stFloat || v->Kind == stVariant))
            Error(SForError);
        std::vector<TfsXMLItem*> exprs;
        std::vector<TfsXMLItem*> body;
        bool down = false;
        for (int i = 1; i < e->Count(); ++i) {
            TfsXMLItem* c = e->Items(i);
            if (c->Name() == "expr" && body.empty()) exprs.push_back(c);
            else if (c->Name() == "downto") down = true;
            else body.push_back(c);
        }
        // Both the start and the end value must be present.
        if (exprs.size() < 2) Error(SIdUndeclared);
        // The start and the end are checked against the loop variable; the VB step is not.
        auto buildChecked = [&](TfsXMLItem* x) {
            std::unique_ptr<TfsExpression> ex = BuildExpression(x, script);
            CheckAssign(v, ex.get(), script);
            return ex;
        };
        // The body is built at one more loop depth, so break and continue are allowed in it.
        if (nm == "forstmt") {
            auto s = std::make_unique<TfsForStmt>(script, pos, FUnitName);
            s->Variable = v;
            s->Down = down;
            s->BeginValue = buildChecked(exprs[0]);
            s->EndValue = buildChecked(exprs[1]);
            LoopDepthGuard guard(FLoopDepth, FLoopDepth + 1);
            for (auto* b : body) BuildStatement(b, script, s.get());
            st = std::move(s);
        } else {
            auto s = std::make_unique<TfsVbForStmt>(script, pos, FUnitName);
            s->Variable = v;
            s->BeginValue = buildChecked(exprs[0]);
            s->EndValue = buildChecked(exprs[1]);
            // The step is the third expression, when present.
            if (exprs.size() > 2) s->Step = BuildExpression(exprs[2], script);
            LoopDepthGuard guard(FLoopDepth, FLoopDepth + 1);
            for (auto* b : body) BuildStatement(b, script, s.get());
            st = std::move(s);
        }
    } else if (nm == "cppforstmt") {
        auto s = std::make_unique<TfsCppForStmt>(script, pos, FUnitName);
        int i = 0;
        // A first child that is not an expression is the initial statement.
        if (i < e->Count() && e->Items(i)->Name() != "expr") BuildStatement(e->Items(i++), script, s->FirstStatements.get());
        if (i < e->Count() && e->Items(i)->Name() == "expr") s->Condition = BuildExpression(e->Items(i++), script);
        // The condition is required.
        if (!s->Condition) Error(SIdUndeclared);
        // The child after the condition is the step statement; the body follows it.
        if (i < e->Count()) BuildStatement(e->Items(i++), script, s->SecondStatements.get());
        LoopDepthGuard guard(FLoopDepth, FLoopDepth + 1);
        for (; i < e->Count(); ++i) BuildStatement(e->Items(i), script, s.get());
        st = std::move(s);
    } else if (nm == "whilestmt") {
        auto s = std::make_unique<TfsWhileStmt>(script, pos, FUnitName);
        s->Condition = BuildExpression(e->Items(0), script);
        LoopDepthGuard guard(FLoopDepth, FLoopDepth + 1);
        for (int i = 1; i < e->Count(); ++i) BuildStatement(e->Items(i), script, s.get());
        st = std::move(s);
    } else if (nm == "repeatstmt") {
        auto s = std::make_unique<TfsRepeatStmt>(script, pos, FUnitName);
        int last = e->Count() - 1;
        // With inverse present, the condition is the child before it.
        if (last >= 0 && e->Items(last)->Name() == "inverse") {
            s->InverseCondition = true;
            --last;
        }
        // A repeat without a condition is refused.
        if (last < 0 || e->Items(last)->Name() != "expr") Error(SIdUndeclared);
        {
            LoopDepthGuard guard(FLoopDepth, FLoopDepth + 1);
            for (int i = 0; i < last; ++i) BuildStatement(e->Items(i), script, s.get());
        }
        // The condition is built after the body, outside the loop depth.
        s->Condition = BuildExpression(e->Items(last), script);
        st = std::move(s);
    } else if (nm == "trystmt") {
        auto s = std::make_unique<TfsTryStmt>(script, pos, FUnitName);
        for (int i = 0; i < e->Count(); ++i) {
            TfsXMLItem* c = e->Items(i);
            // Exception and finally handlers share HandlerStatements; IsExcept alone tells them
            // apart.
            if (c->Name() == "exceptstmt") {
                s->IsExcept = true;
                BuildBody(c, script, s->HandlerStatements.get());
            } else if (c->Name() == "finallystmt") {
                BuildBody(c, script, s->HandlerStatements.get());
            } else {
                BuildStatement(c, script, s.get());
            }
        }
        st = std::move(s);
    } else if (nm == "break" || nm == "continue") {
        // Outside a loop they would leave the rest of the routine pending.
        if (FLoopDepth == 0) Error(SBreakOutsideLoop);
        // Break and continue need a loop depth above 0, which routine bodies reset.
        if (nm == "break") st = std::make_unique<TfsBreakStmt>(script, pos, FUnitName);
        else st = std::make_unique<TfsContinueStmt>(script, pos, FUnitName);
    } else if (nm == "exit") {
        st = std::make_unique<TfsExitStmt>(script, pos, FUnitName);
    } else if (nm == "return") {
        // A return with a value is built as the assignment Result := value at the return's
        // position, then an exit.
        if (e->Count() > 0 && e->Items(0)->Name() == "expr") {
            TfsXMLItem assign;
            assign.SetName("assignstmt");
            assign.SetText("pos=\"" + pos + "\"");
            TfsXMLItem* dsgn = assign.Add();
            dsgn->SetName("dsgn");
            dsgn->SetText("pos=\"" + e->Items(0)->Prop("pos") + "\"");
            TfsXMLItem* node = dsgn->Add();
            node->SetName("node");
            node->SetText("text=\"Result\" pos=\"" + e->Items(0)->Prop("pos") + "\"");
            // The expression is copied into the assignment, which goes through the assignstmt path
            // with its checks.
            assign.Add()->Assign(e->Items(0));
            BuildStatement(&assign, script, list);
        }
        // Both forms end with an exit.
        st = std::make_unique<TfsExitStmt>(script, pos, FUnitName);
    } else if (nm == "with") {
        // Every child but the last is a with target; the last is the body.
        size_t withCount = 0;
        for (int i = 0; i + 1 < e->Count(); ++i) {
            std::unique_ptr<TfsDesignator> d = BuildDesignator(e->Items(i), script, 0);
            if (d->Kind != stClass && d->Kind != stVariant) Error(SClassRequired);
            int k = 0;
            std::string hidden;
            // The hidden variable takes the smallest number not used in this scope or by an open
            // with: the first with in a scope gets 0, a with nested in it 1.
            for (;; ++k) {
                hidden = std::to_string(k);
                bool used = script->FindLocal(hidden) != nullptr;
                for (auto& w : FWithList)
                    if (w.VarName == hidden) used = true;
                if (!used) break;
            }
            TfsVariable* v = MakeVariable(hidden, d->Kind, d->TypeName);
            v->Value = Null();
            script->Add(hidden, v);
            auto ws = std::make_unique<TfsWithStmt>(script, e->Items(i)->Prop("pos"), FUnitName);
            ws->Designator = std::move(d);
            ws->Variable = v;
            // While the body is built, names are looked up through this target first; the with
            // statement, added before the body, fills the hidden variable.
            FWithList.push_back({hidden, ws.get(), script});
            list->Add(std::move(ws));
            ++withCount;
        }
        // The body is built into the same list, after the with statements.
        if (e->Count() > 0) BuildStatement(e->Items(e->Count() - 1), script, list);
        // The body's with entries are removed; the hidden variables stay in the script.
        FWithList.resize(FWithList.size() - withCount);
        return;
    } else if (nm == "delete") {
        // A delete with nothing to free builds nothing.
        if (e->Count() == 0) return;
        auto c = std::make_unique<TfsCallStmt>(script, pos, FUnitName);
        // Mode 2 appends Free to the designator.
        c->Designator = BuildDesignator(e->Items(0), script, 2);
        st = std::move(c);
    } else if (nm == "thenstmt" || nm == "elsestmt" || nm == "finallystmt" || nm == "exceptstmt") {
        BuildBody(e, script, list);
        return;
    } else {
        executable = false;
    }
    // Elements with no statement, unknown names among them, add nothing.
    if (st) {
        list->Add(std::move(st));
        // Each statement added records its position as a code line of its unit.
        if (executable) FScript->AddCodeLine(FUnitName, pos);
    }
}
