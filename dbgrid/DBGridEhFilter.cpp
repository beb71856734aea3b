/*
 * Parses the text typed into a grid's filter-row cell into at most two operator/operand terms
 * joined by AND or OR. It converts the operands to numbers or dates by the column's value kind,
 * writes parsed expressions back as text, and tests records against them. TSTColumnFilterEh keeps
 * each column's typed text and parsed expression; for a list filter it turns the text into key
 * values through a lookup data set. TSTDBGridEhFilter drives one in-place combo editor over the
 * filter row: opening it scrolls the grid to the cell and loads the text, hiding it stores the
 * edited text into the column filter, and applying passes the work to the grid's OnApplyFilter,
 * the data service, or its own OnFilterRecord chained after the data set's previous handler. That
 * previous handler and the Filtered flag are saved when a data set is first filtered, and given
 * back when another data set takes its place or the row filter is destroyed.
 */
#include "DBGridEhFilter.h"

#include "DateUtils.h"
#include "Exceptions.h"
#include "TextUtils.h"

#include <vector>

namespace DBGridEhFilter {

// Indexed by a TFilterLexemeEh value, as TermText and ExpressionAsText do, so the entries follow
// that enumeration's order. These spellings are the ones NextLexeme reads back: "!In" is read as
// '!' then the word In, and "~" as Like. The two "Null" entries are never written out, because
// TermText writes "=Null" and "<>Null" itself.
const char* const FilterOperatorTexts[16] = {
    "", "=", "<>", ">", "<", ">=", "<=", "~", "!~", "In", "!In", "Null", "Null", "AND", "OR", ""};
const char* const FilterOperatorSqlTexts[16] = {
    "", "=", "<>", ">", "<", ">=", "<=", "LIKE", "NOT LIKE", "IN", "NOT IN", "IS NULL",
    "IS NOT NULL", "AND", "OR", ""};
const char* const FilterMarkerComment = "/*FILTER*/";

// The kind chosen here steers three things: how ConvertValue turns operand text into a value,
// which operator a bare value gets in ReadTerm (Like for strings, Equal otherwise), and how
// CompareFilterValues compares. A type not listed, such as a blob, gives fvkOtherEh, for which
// ExpressionAsText returns empty text.
TFilterValueKindEh FilterValueKindOf(TFieldType dataType)
{
    switch (dataType) {
    case ftString: case ftMemo: case ftFmtMemo: case ftFixedChar: case ftWideString: case ftGuid:
        return fvkStringEh;
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftAutoInc: case ftLargeint: case ftFMTBcd:
        return fvkNumberEh;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
        return fvkDateTimeEh;
    case ftBoolean:
        return fvkBooleanEh;
    default:
        return fvkOtherEh;
    }
}

// ValueKind is left as it is: callers set it before parsing, and Parse reads it to choose the
// default operator and the comma handling.
void ClearFilterExpression(TSTFilterExpressionEh& expression)
{
    expression.FirstOp = flNone;
    expression.FirstOperand = Null();
    expression.Junction = flNone;
    expression.SecondOp = flNone;
    expression.SecondOperand = Null();
}

namespace {

// "(" is read as no lexeme but still ends a bare value and counts as one.
enum class TPeek { Nothing, Stop, Other };

// Every control character counts as blank, tab and line breaks included; the unsigned cast keeps
// bytes above 127 from comparing as negative and so as blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Bytes above 127 (every byte of a multi-byte character) never delimit.
bool IsWordDelimiter(char c)
{
    // Underscores and digits are not listed, so "a_1" is one word. '.' and '-' are listed, so for
    // "1.5" or "-5" WordEnd stops before the whole number and the keyword test sees only "1" or an
    // empty word.
    switch (c) {
    case ' ': case '!': case '"': case '&': case '\'': case '(': case ')': case '+': case ',':
    case '-': case '.': case '<': case '=': case '>': case '|': case '~':
        return true;
    default:
        return static_cast<unsigned char>(c) < ' ';
    }
}

enum class TWord { None, Not, And, Or, Like, In, Null };

// Upper-cases the word before comparing, so "and", "And" and "AND" all match; an empty word or any
// other word gives TWord::None.
TWord KeyWord(const std::string& word)
{
    const std::string up = UpperCase(word);
    if (up == "NOT") return TWord::Not;
    if (up == "AND") return TWord::And;
    if (up == "OR") return TWord::Or;
    if (up == "LIKE") return TWord::Like;
    if (up == "IN") return TWord::In;
    if (up == "NULL") return TWord::Null;
    return TWord::None;
}

// Makes one forward pass over text that is already trimmed: FPos only grows, every reader first
// skips blanks, and a syntax error throws through Fail instead of returning. The parser keeps
// references to the text and settings, so it must not outlive them; ParseFilterExpression uses it
// only as a local. FKind, copied from the expression by Parse, decides the operator a bare value
// gets.
class TFilterParser {
public:
    TFilterParser(const std::string& text, const TFormatSettings& settings)
        : FText(text), FSettings(settings) {}

    bool Parse(TSTFilterExpressionEh& e);
    TFilterValueKindEh FKind = fvkOtherEh;

private:
    // The whole text is appended: Fail("')' expected: ") on "In (1,2" throws "')' expected: In
    // (1,2". Throwing leaves the expression partly filled and skips the operand conversion in
    // ParseFilterExpression.
    [[noreturn]] void Fail(const char* message) const { throw Exception(message + FText); }
    void SkipBlanks() { while (FPos < FText.size() && IsBlank(FText[FPos])) ++FPos; }
    bool AtEnd() const { return FPos >= FText.size(); }
    // Returns the index of the first delimiter at or after from, or the text's size. It equals
    // from when that character is itself a delimiter, which yields an empty word.
    size_t WordEnd(size_t from) const
    {
        while (from < FText.size() && !IsWordDelimiter(FText[from])) ++from;
        return from;
    }
    TPeek PeekOperator(size_t at) const;
    TFilterLexemeEh NextLexeme(Variant& value, bool commaLists);
    Variant ReadValueList(bool commaLists);
    Variant ReadValue(bool commaLists);
    void ReadTerm(TFilterLexemeEh& op, Variant& operand, bool defaultCommaLists);
    void ExpectClose();

    const std::string& FText;
    const TFormatSettings& FSettings;
    // Index of the next unread character; AtEnd holds once it reaches the size.
    size_t FPos = 0;
};

// Whether an operator, a junction, NOT, NULL, IN or "(" starts at `at`: such a
// lexeme ends a bare value that would otherwise run on over blanks.
TPeek TFilterParser::PeekOperator(size_t at) const
{
    // Nothing means the blanks ran to the end of the text; ReadValue treats it as a stop, the same
    // as Stop.
    if (at >= FText.size()) return TPeek::Nothing;
    switch (FText[at]) {
    case '!': case '&': case '(': case '<': case '=': case '>': case '|': case '~':
        return TPeek::Stop;
    // A quote after blanks does not end the value: in "a 'b'" the bare value runs on and reads "a
    // 'b'" as one text.
    case '\'':
        return TPeek::Other;
    default:
        break;
    }
    // Any other word is tested as a keyword, so in "New York and x" the value keeps "New York" and
    // stops before "and". A delimiter such as ',' or ')' gives an empty word and so Other.
    const size_t end = WordEnd(at);
    return KeyWord(FText.substr(at, end - at)) == TWord::None ? TPeek::Other : TPeek::Stop;
}

// A value is either a quoted text, taken as it stands up to the next quote, or a bare run. The
// bare run stops at '(' or ')', at a comma when lists are allowed, at the end, or at blanks
// followed by an operator or keyword. Other blanks stay inside it, and an operator character with
// no blank before it is kept too, so a<b is one text.
Variant TFilterParser::ReadValue(bool commaLists)
{
    SkipBlanks();
    if (!AtEnd() && FText[FPos] == '\'') {
        const size_t close = FText.find('\'', FPos + 1);
        // With no closing quote the text cannot be read as a value.
        if (close == std::string::npos) Fail("Quote is absent: ");
        Variant v(FText.substr(FPos + 1, close - FPos - 1));
        FPos = close + 1;
        return v;
    }
    const size_t start = FPos;
    while (!AtEnd()) {
        const char c = FText[FPos];
        // A ')' stops the run without being consumed; ExpectClose consumes it after an In list.
        if (c == '(' || c == ')' || (commaLists && c == ',')) break;
        if (IsBlank(c)) {
            // Blanks are looked past, not consumed, so FPos still stands on the first blank when
            // whatever follows ends the value.
            size_t next = FPos;
            while (next < FText.size() && IsBlank(FText[next])) ++next;
            if (PeekOperator(next) != TPeek::Other) break;
            FPos = next;
            continue;
        }
        ++FPos;
    }
    // Null only when nothing was read because the text had ended. Stopping at once on '(', ')' or
    // a list comma gives an empty text instead, which NextLexeme reports as a value, not as
    // nothing.
    if (FPos == start) return AtEnd() ? Null() : Variant(std::string());
    // TrimRight drops the blanks kept before a stop. With lists on, "1 ,2" reads its first value
    // as "1 " (the comma after the blanks peeks as Other) and returns "1".
    return Variant(TrimRight(FText.substr(start, FPos - start)));
}

// One value comes back as itself, two or more as a variant array. With lists on, "1,2,3" gives an
// array of three texts and "1" gives the text "1"; conversion comes later.
Variant TFilterParser::ReadValueList(bool commaLists)
{
    std::vector<Variant> values{ReadValue(commaLists)};
    // A Null first value means the text had ended, so no comma can follow.
    while (commaLists && !values.back().IsNull() && !AtEnd() && FText[FPos] == ',') {
        ++FPos;
        values.push_back(ReadValue(commaLists));
        // A trailing comma at the end, as in "a,", reads Null; it is kept as an empty text, so the
        // list holds "a" and "".
        if (values.back().IsNull()) values.back() = Variant(std::string());
    }
    return values.size() == 1 ? values.front() : VarArrayOf(values);
}

// Returns the next token and sets value only for flValue. A '(' is consumed and reported as
// flNone, which ReadTerm and Parse turn into errors; the '(' of an In list is consumed by afterIn
// instead.
TFilterLexemeEh TFilterParser::NextLexeme(Variant& value, bool commaLists)
{
    value = Null();
    SkipBlanks();
    if (AtEnd()) return flNone;
    const char c = FText[FPos];
    const char d = FPos + 1 < FText.size() ? FText[FPos + 1] : '\0';
    TWord word = TWord::None;
    switch (c) {
    // A lone '!' acts as NOT, so "!~" reads as NotLike and "!In (" as NotIn, the spellings
    // FilterOperatorTexts writes.
    case '!':
        if (d == '=') { FPos += 2; return flNotEqual; }
        ++FPos;
        word = TWord::Not;
        break;
    case '&': ++FPos; return flAnd;
    case '(': ++FPos; return flNone;
    case '<':
        if (d == '=') { FPos += 2; return flLessOrEqual; }
        if (d == '>') { FPos += 2; return flNotEqual; }
        ++FPos; return flLess;
    case '=': ++FPos; return flEqual;
    case '>':
        if (d == '=') { FPos += 2; return flGreaterOrEqual; }
        ++FPos; return flGreater;
    case '|': ++FPos; return flOr;
    case '~': ++FPos; return flLike;
    // A quoted value, possibly the first of a comma list.
    case '\'':
        value = ReadValueList(commaLists);
        return flValue;
    // A word that is no keyword is not consumed here. ReadValueList below re-reads it from FPos as
    // the start of a bare value, so "1.5" is read whole although WordEnd stops at the dot.
    default: {
        const size_t end = WordEnd(FPos);
        word = KeyWord(FText.substr(FPos, end - FPos));
        if (word != TWord::None) FPos = end;
    }
    }
    // In must be followed by '(', with blanks allowed between; the matching ')' is left to
    // ExpectClose in ReadTerm once the list is read.
    const auto afterIn = [this](TFilterLexemeEh in) {
        SkipBlanks();
        if (AtEnd() || FText[FPos] != '(') Fail("'(' expected: ");
        ++FPos;
        return in;
    };
    switch (word) {
    // NOT combines with the lexeme after it, which is read recursively, to give NOT LIKE, NOT IN
    // or NOT NULL. Anything else, such as "NOT =", gives flNone and so an error in ReadTerm.
    case TWord::Not: {
        Variant ignored;
        const TFilterLexemeEh l = NextLexeme(ignored, commaLists);
        if (l == flLike) return flNotLike;
        if (l == flIn) return flNotIn;
        if (l == flNull) return flNotNull;
        return flNone;
    }
    case TWord::And: return flAnd;
    case TWord::Or: return flOr;
    case TWord::Like: return flLike;
    case TWord::In: return afterIn(flIn);
    case TWord::Null: return flNull;
    case TWord::None: break;
    }
    // Any other start is read as a bare value from the current position.
    value = ReadValueList(commaLists);
    return value.IsNull() ? flNone : flValue;
}

void TFilterParser::ExpectClose()
{
    SkipBlanks();
    if (AtEnd() || FText[FPos] != ')') Fail("')' expected: ");
    ++FPos;
}

// A term is either a bare value, whose operator is implied, or an operator followed by a value or
// Null. On return, op and operand hold the raw, unconverted result.
void TFilterParser::ReadTerm(TFilterLexemeEh& op, Variant& operand, bool defaultCommaLists)
{
    Variant v;
    const TFilterLexemeEh l1 = NextLexeme(v, defaultCommaLists);
    if (l1 == flValue) {
        // The implied operator is In for a list, Like for a string column and Equal for everything
        // else. On a string column "abc" becomes Like 'abc' with no wildcards added, which
        // LikeMatches accepts only for the whole text "abc" in any case. On a number column with
        // '.' as separator, "1,5" becomes In (1,5).
        op = VarIsArray(v) ? flIn : FKind == fvkStringEh ? flLike : flEqual;
        operand = v;
        return;
    }
    // Reached for an empty term after '(' and for a NOT that no Like, In or Null follows.
    if (l1 == flNone) Fail("Error in expression: ");
    // A junction cannot start a term: it would filter by nothing typed.
    if (l1 == flAnd || l1 == flOr) Fail("Unexpected AND or OR: ");
    const bool inList = l1 == flIn || l1 == flNotIn;
    // Only In takes a list after its operator: "= 1,5" compares with the one text "1,5".
    const TFilterLexemeEh l2 = NextLexeme(v, inList);
    op = l1;
    // Only "=Null" and "<>Null" are accepted, giving flNull and flNotNull with a Null operand;
    // ">Null" fails.
    if (l2 == flNull) {
        if (l1 == flEqual) op = flNull;
        else if (l1 == flNotEqual) op = flNotNull;
        else Fail("Unexpected expression before Null: ");
        operand = Null();
        return;
    }
    // A second operator, as in "= >", or the end of the text right after the operator fails here.
    if (l2 != flValue) Fail("Unexpected expression after operator: ");
    operand = v;
    // Both terms close their list, so that a list in the second term leaves
    // no ")" behind to be taken for trailing text.
    if (inList) ExpectClose();
}

// Returns true only when a second term was read, so false also covers a successful one-term
// filter; errors throw instead. The text must be non-empty and trimmed, as ParseFilterExpression
// ensures.
bool TFilterParser::Parse(TSTFilterExpressionEh& e)
{
    FKind = e.ValueKind;
    // On a number column whose decimal separator is ',', commas do not split bare values: "1,5"
    // stays one value, which ConvertValue reads as 1.5. In lists still split, because ReadTerm
    // reads the value after In with lists on.
    const bool commaLists = !(e.ValueKind == fvkNumberEh && FSettings.DecimalSeparator == ',');
    ReadTerm(e.FirstOp, e.FirstOperand, commaLists);
    bool second = false;
    SkipBlanks();
    if (!AtEnd()) {
        Variant ignored;
        // After the first term only a junction may follow, written as AND, OR, '&' or '|'.
        const TFilterLexemeEh j = NextLexeme(ignored, commaLists);
        if (j == flNone) Fail("Incorrect expression: ");
        if (j != flAnd && j != flOr) Fail("Unexpected AND or OR: ");
        e.Junction = j;
        SkipBlanks();
        // A junction with nothing after it is kept in Junction while SecondOp stays flNone;
        // ExpressionAsText and RecordMatches both handle that case.
        if (!AtEnd()) {
            ReadTerm(e.SecondOp, e.SecondOperand, commaLists);
            second = true;
            SkipBlanks();
            // Only two terms are held: a third must not be dropped unseen.
            if (!AtEnd()) Fail("Incorrect expression: ");
        }
    }
    return second;
}

// The values of an operand: an array's elements, or the single value.
std::vector<Variant> OperandValues(const Variant& operand)
{
    // Reads dimension 1 from its low bound to its high bound, so a one-dimensional array with any
    // low bound is walked in order.
    if (!VarIsArray(operand)) return {operand};
    std::vector<Variant> values;
    for (int i = VarArrayLowBound(operand, 1); i <= VarArrayHighBound(operand, 1); ++i)
        values.push_back(VarArrayGet(operand, {i}));
    return values;
}

// Number and date operands are converted from their text with the given settings; string, boolean
// and other operands keep their text.
Variant ConvertValue(const Variant& v, TFilterValueKindEh kind, const TFormatSettings& settings)
{
    if (kind == fvkNumberEh) return Variant(StrToFloat(VarToStr(v), settings));
    if (kind == fvkDateTimeEh) return Variant::FromDate(StrToDateTime(VarToStr(v), settings));
    return v;
}

void ConvertOperand(TFilterLexemeEh op, Variant& operand, TFilterValueKindEh kind,
                    const TFormatSettings& settings)
{
    // Operators outside flEqual to flNotIn, such as flNone, flNull and flNotNull, carry no
    // operand, so it is cleared to Null whatever text was read.
    if (op < flEqual || op > flNotIn) {
        operand = Null();
        return;
    }
    if (!VarIsArray(operand)) {
        operand = ConvertValue(operand, kind, settings);
        return;
    }
    std::vector<Variant> values = OperandValues(operand);
    for (Variant& v : values) v = ConvertValue(v, kind, settings);
    operand = VarArrayOf(values);
}

} // namespace

// Clears expression first but keeps its ValueKind, which must already match the column. Returns
// false both for empty or blank text, which leaves every operator flNone, and for a one-term
// filter. A syntax or conversion error throws and leaves the expression partly filled.
bool ParseFilterExpression(const std::string& text, TSTFilterExpressionEh& expression,
                           const TFormatSettings& settings)
{
    ClearFilterExpression(expression);
    const std::string trimmed = Trim(text);
    if (trimmed.empty()) return false;
    TFilterParser parser(trimmed, settings);
    const bool result = parser.Parse(expression);
    // Conversion runs only after the whole text has parsed, so the operands are either converted
    // or, on a parse error, still raw text.
    ConvertOperand(expression.FirstOp, expression.FirstOperand, expression.ValueKind, settings);
    ConvertOperand(expression.SecondOp, expression.SecondOperand, expression.ValueKind, settings);
    return result;
}

namespace {

// Numbers and dates are written with the settings' separators, e.g. 2.5 as "2,5" when ',' is the
// decimal separator; anything else is put in quotes.
std::string OperandText(const Variant& v, const TFormatSettings& settings)
{
    if (VarIsType(v, varDouble)) return FloatToStr(v.AsDouble(), settings);
    if (VarIsType(v, varDate)) return DateToStr(VarToDateTime(v), settings);
    return "'" + VarToStr(v) + "'";
}

// For example, Equal 5 gives "= 5", Like "ab%" gives "~ 'ab%'", and In of 1 and 2 gives "In
// (1,2)".
std::string TermText(TFilterLexemeEh op, const Variant& operand, const TFormatSettings& settings)
{
    if (op == flNull) return "=Null";
    if (op == flNotNull) return "<>Null";
    const std::string opText = FilterOperatorTexts[op];
    if (op != flIn && op != flNotIn) return opText + " " + OperandText(operand, settings);
    std::string s = opText + " (";
    for (const Variant& v : OperandValues(operand)) s += OperandText(v, settings) + ",";
    // Drops the comma after the last item.
    s.pop_back();
    return s + ")";
}

} // namespace

// Rebuilds display text from the parsed form, so it can differ from what was typed: abc typed on a
// string column comes back as ~ 'abc', and ">=1" as ">= 1".
std::string ExpressionAsText(const TSTFilterExpressionEh& e, bool hasListSource,
                             const TFormatSettings& settings)
{
    // Empty for a column kind the filter cannot handle and for an empty filter.
    if (e.ValueKind == fvkOtherEh || e.FirstOp == flNone) return {};
    // With a list source only the first operand is shown: a single value unquoted, and a list as
    // quoted items each followed by a comma, such as 'a','b',.
    if (hasListSource) {
        if (!VarIsArray(e.FirstOperand)) return VarToStr(e.FirstOperand);
        std::string s;
        for (const Variant& v : OperandValues(e.FirstOperand)) s += "'" + VarToStr(v) + "',";
        return s;
    }
    std::string s = TermText(e.FirstOp, e.FirstOperand, settings);
    if (e.Junction != flNone) {
        s += std::string(" ") + FilterOperatorTexts[e.Junction];
        // A junction typed without its second term shows as typed.
        if (e.SecondOp != flNone) s += " " + TermText(e.SecondOp, e.SecondOperand, settings);
    }
    return s;
}

} // namespace DBGridEhFilter

// ---- the column filter ------------------------------------------------------------------------------

#include "DBGridEh.h"
#include "ToolCtrlsEh.h"
#include "TypInfo.h"

#include <algorithm>
#include <cmath>

// The published properties of a column filter. Each is written through its setter so its side
// effects run on load; Visible defaults to true.
QZ_CLASS_IMPL_PROPS(TSTColumnFilterEh, TPersistent, [](std::vector<TPropInfo>& p) {
    using C = TSTColumnFilterEh;
    p.push_back(PublishString<C>("DataField", &C::DataField, [](C* f, const std::string& v) { f->SetDataField(v); }));
    p.push_back(PublishString<C>("KeyField", &C::KeyField, [](C* f, const std::string& v) { f->SetKeyField(v); }));
    p.push_back(PublishString<C>("ListField", &C::ListField, [](C* f, const std::string& v) { f->SetListField(v); }));
    p.push_back(PublishBool<C>("Visible", &C::Visible, [](C* f, bool v) { f->SetVisible(v); }, true));
})
QZ_CLASS_IMPL_PROPS(TSTDBGridEhFilter, TPersistent, [](std::vector<TPropInfo>& p) {
    using C = TSTDBGridEhFilter;
    // The row filter's published properties, both defaulting to false.
    p.push_back(PublishBool<C>("Local", &C::Local, [](C* f, bool v) { f->SetLocal(v); }, false));
    p.push_back(PublishBool<C>("Visible", &C::Visible, [](C* f, bool v) { f->SetVisible(v); }, false));
})
QZ_CLASS_IMPL(TInplaceFilterEditEh, TDBComboBoxEh)

TSTColumnFilterEh::TSTColumnFilterEh(TColumnEh* column) : FColumn(column) {}

TSTColumnFilterEh::~TSTColumnFilterEh() = default;

// Showing or hiding a column's filter cell changes which cells exist, so the grid lays itself out
// again.
void TSTColumnFilterEh::SetVisible(bool v)
{
    if (v == FVisible) return;
    FVisible = v;
    if (TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr) g->RequestLayout();
}

// The cached value lists were built from the previous source, so they are dropped.
void TSTColumnFilterEh::SetListSource(TDataSource* v)
{
    FListSource = v;
    DropValueListCache();
}

// Copies the field names, the visibility and the list source; visibility and source go through
// their setters so layout and caches follow. The typed filter text is not part of what is copied.
void TSTColumnFilterEh::Assign(TPersistent* source)
{
    if (auto* f = DynamicCast<TSTColumnFilterEh>(source)) {
        FDataField = f->FDataField;
        SetVisible(f->FVisible);
        FKeyField = f->FKeyField;
        FListField = f->FListField;
        SetListSource(f->ListSource());
        return;
    }
    TPersistent::Assign(source);
}

// Null without a column, a grid or an active data link, so the lookup fallbacks below apply only
// while the grid's data is open.
TField* TSTColumnFilterEh::ColumnField() const
{
    if (!FColumn) return nullptr;
    TCustomDBGridEh* g = FColumn->Grid();
    if (!g || !g->DataLink()->Active()) return nullptr;
    return FColumn->Field();
}

// The field the filter reads from each record: an explicit DataField, else the key fields of a
// lookup column (the data set's own fields behind the lookup), else the column's field name.
std::string TSTColumnFilterEh::FilterFieldName() const
{
    if (!FDataField.empty()) return FDataField;
    if (TField* f = ColumnField(); f && f->Lookup()) return f->KeyFields();
    return FColumn ? FColumn->FieldName() : std::string();
}

// Non-empty marks a list filter: StoreExpressionText then turns the text into key values, and
// RecordMatches compares keys instead of evaluating the expression.
std::string TSTColumnFilterEh::KeyFieldNames() const
{
    if (!FKeyField.empty()) return FKeyField;
    if (TField* f = ColumnField(); f && f->Lookup()) return f->LookupKeyFields();
    return {};
}

std::string TSTColumnFilterEh::ListFieldName() const
{
    if (!FListField.empty()) return FListField;
    if (TField* f = ColumnField(); f && f->Lookup()) return f->LookupResultField();
    return {};
}

// The data set in which a list filter looks up its text: the list source's data set, else the
// lookup field's.
TDataSet* TSTColumnFilterEh::ListDataSet() const
{
    if (TDataSource* s = ListSource()) return s->DataSet();
    if (TField* f = ColumnField(); f && f->Lookup()) return f->LookupDataSet();
    return nullptr;
}

// For a list filter, the key values found for the text; otherwise the parsed first operand.
Variant TSTColumnFilterEh::FilterOperand1() const
{
    return KeyFieldNames().empty() ? FExpression.FirstOperand : FKeyValues;
}

Variant TSTColumnFilterEh::FilterOperand2() const { return FExpression.SecondOperand; }

// A drop-down exists when a list source or the grid's mem table can supply values.
bool TSTColumnFilterEh::HasDropDownButton() const
{
    return ListSource() != nullptr || (FColumn && FColumn->Grid() && FColumn->Grid()->HasMemTable());
}

// Returns a fresh list owned by the caller. It returns null unless the grid's and the list's data
// sets are both open and the list data set has the field: ListField when set, else the column's
// field name.
std::unique_ptr<TDatasetFieldValueListEh> TSTColumnFilterEh::ValueList() const
{
    TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
    TDataSource* src = ListSource();
    TDataSet* ds = src ? src->DataSet() : nullptr;
    if (!g || !g->DataLink()->Active() || !ds || !ds->Active()) return nullptr;
    const std::string name = FListField.empty() ? FColumn->FieldName() : FListField;
    if (!ds->FindField(name)) return nullptr;
    auto list = std::make_unique<TDatasetFieldValueListEh>();
    list->SetSourceDataSet(ds);
    list->SetValueFieldName(name);
    return list;
}

// Gives the values for the drop-down, built once and kept until DropValueListCache. Without a list
// source, a grid with a mem table supplies the field's value list; otherwise ValueList is used.
// While ValueList returns null nothing is cached, so the next call tries again.
TStrings* TSTColumnFilterEh::CachedValues()
{
    TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
    if (!ListSource() && g && g->HasMemTable() && g->DataLink()->Active()) {
        if (!FMemTableValues) {
            FMemTableValues = std::make_unique<TStringList>();
            g->MemTable()->FieldValueList(FColumn->FieldName(), FMemTableValues.get());
        }
        return FMemTableValues.get();
    }
    if (!FValueList) FValueList = ValueList();
    return FValueList ? FValueList->DistinctValues() : nullptr;
}

void TSTColumnFilterEh::DropValueListCache()
{
    FValueList.reset();
    FMemTableValues.reset();
}

std::string TSTColumnFilterEh::ExpressionAsText() const
{
    return DBGridEhFilter::ExpressionAsText(FExpression, ListSource() != nullptr);
}

// Resets the key values and the text; through SetExpressionText this also clears the parsed
// expression and repaints.
void TSTColumnFilterEh::ClearFilter()
{
    FKeyValues = Null();
    SetExpressionText({});
}

// Stores and parses the text, then repaints the grid. If the row editor is shown, it is
// repositioned without reloading its text.
void TSTColumnFilterEh::SetExpressionText(const std::string& text)
{
    StoreExpressionText(text);
    TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
    if (!g) return;
    g->Invalidate();
    TSTDBGridEhFilter* rowFilter = g->STFilter();
    // Placing without reload keeps what is typed in the editor.
    if (rowFilter->FilterEditor() && rowFilter->FilterEditor()->Visible()) rowFilter->PlaceFilterEditor(false);
}

// The value kind is taken from the column's field when there is one; otherwise the kind from
// earlier parses stays. normalized receives the text ExpressionAsText rebuilds from the result.
void TSTColumnFilterEh::ParseExpressionText(const std::string& text, std::string& normalized)
{
    if (TField* f = FColumn ? FColumn->Field() : nullptr) FExpression.ValueKind = DBGridEhFilter::FilterValueKindOf(f->DataType());
    DBGridEhFilter::ParseFilterExpression(text, FExpression);
    normalized = ExpressionAsText();
}

// A plain filter parses the text and keeps it as typed; FExpressionText is only assigned once
// parsing returns. A list filter looks the text up in the list field of ListDataSet and keeps the
// matching keys, and an empty text clears them. Its expression is then built by hand as a string
// term: no match gives flNull, a match gives In with the text, and an empty text gives flNone.
void TSTColumnFilterEh::StoreExpressionText(const std::string& text)
{
    const std::string keys = KeyFieldNames();
    std::string normalized;
    if (keys.empty()) {
        ParseExpressionText(text, normalized);
        FExpressionText = text;
        return;
    }
    // A list filter: the text names an entry of the list, filtered by its keys.
    if (text.empty()) FKeyValues = Null();
    else if (TDataSet* list = ListDataSet()) FKeyValues = list->Lookup(ListFieldName(), Variant(text), keys);
    ParseExpressionText({}, normalized);
    // Set after the empty parse so the list filter is treated as text whatever the key field's
    // type.
    FExpression.ValueKind = fvkStringEh;
    if (VarIsNull(FKeyValues)) {
        // A text that matches no entry filters for an empty field.
        FExpression.FirstOp = text.empty() ? flNone : flNull;
    } else {
        // In with the text only marks the filter as set and gives ExpressionAsText something to
        // show; RecordMatches compares FKeyValues, not this operand.
        FExpression.FirstOp = flIn;
        FExpression.FirstOperand = Variant(text);
    }
    FExpressionText = text;
}

// ---- the filter row editor ------------------------------------------------------------------------

TInplaceFilterEditEh::TInplaceFilterEditEh(TComponent* owner) : TDBComboBoxEh(owner)
{
    // The text from before the drop-down lets FilterListItemPicked restore it when a special item
    // is picked. Items are fetched only when the list is empty, and LoadFilterEditor clears them,
    // so each cell's values are loaded on its first drop-down.
    OnDropDown = [this](TObject*) {
        FTextBeforeDrop = Text();
        if (OnGetItems && Items()->Count() == 0) OnGetItems(this);
    };
}

TRect TInplaceFilterEditEh::TextRect() const
{
    TRect r = ClientRect();
    // The text area starts one pixel below the top of the client area.
    r.Top += 1;
    return r;
}

// The qualified call sets the text through TCustomEdit's SetText, bypassing any override in the
// combo box classes.
void TInplaceFilterEditEh::ShowKeyAndText(const Variant& value, const std::string& text)
{
    StoreValue(value);
    TCustomEdit::SetText(text);
}

void TInplaceFilterEditEh::KeyDown(WORD& key, TShiftState shift)
{
    // The row filter runs first and zeroes key for the keys it handles; only keys left non-zero
    // reach the combo box.
    if (OnHostKeyDown) OnHostKeyDown(this, key, shift);
    if (key != 0) TDBComboBoxEh::KeyDown(key, shift);
}

void TInplaceFilterEditEh::KeyPress(char& key)
{
    // Tab moves between the filter cells; it is never text.
    if (key == '\t') {
        key = 0;
        return;
    }
    TDBComboBoxEh::KeyPress(key);
}

// The combo box answers first. The flags are then widened so arrow keys, and Tab when the grid
// uses dgTabs, reach the editor as key presses and so reach FilterEditorKeyDown.
void TInplaceFilterEditEh::Dispatch(TMessage& message)
{
    TDBComboBoxEh::Dispatch(message);
    if (message.Msg != WM_GETDLGCODE) return;
    // The grid decides what the arrows and Tab do in its filter row.
    message.Result |= DLGC_WANTARROWS;
    auto* grid = DynamicCast<TCustomDBGridEh>(Parent());
    if (grid && grid->Options().Contains(dgTabs)) message.Result |= DLGC_WANTTAB;
}

// ---- the grid's filter row -----------------------------------------------------------------------------

TSTDBGridEhFilter::TSTDBGridEhFilter(TCustomDBGridEh* grid) : FGrid(grid) {}

TSTDBGridEhFilter::~TSTDBGridEhFilter()
{
    // Give the data set back the filter handler it had before the grid filtered it.
    if (TDataSet* ds = FFilteredDataSet.Get()) {
        ds->OnFilterRecord = FPriorFilterRecord;
        // Turning Filtered off and then back to its former value refilters with the restored
        // handler, even when it was already on. Exceptions are dropped because a destructor must
        // not throw.
        try {
            ds->SetFiltered(false);
            ds->SetFiltered(FPriorFiltered);
        } catch (...) {
        }
    }
}

// Visibility goes through SetVisible so the grid reacts; Local is copied as a plain flag.
void TSTDBGridEhFilter::Assign(TPersistent* source)
{
    if (auto* f = DynamicCast<TSTDBGridEhFilter>(source)) {
        SetVisible(f->FVisible);
        FLocal = f->FLocal;
        return;
    }
    TPersistent::Assign(source);
}

void TSTDBGridEhFilter::SetVisible(bool v)
{
    if (v == FVisible) return;
    FVisible = v;
    if (!FGrid) return;
    // Closing first stores the text being edited and ends the row editing before the row
    // disappears.
    if (!v) CloseFilterEditor();
    FGrid->RequestLayout();
    if (FGrid->EditorMode()) FGrid->InvalidateEditor();
}

// dataCol counts data columns only, without the indicator. Any index outside the columns gives
// false, which is what ends the cell walks in MoveToFilterCell and EnterFilterRow at either end.
bool TSTDBGridEhFilter::ColumnHasFilterCell(int dataCol) const
{
    if (!FGrid || dataCol < 0 || dataCol >= FGrid->Columns()->Count()) return false;
    TColumnEh* c = FGrid->Columns()->Items(dataCol);
    return c->Visible() && c->STFilter()->Visible();
}

// Columns without a field name always show empty, as StoreFilterText never stores into them.
std::string TSTDBGridEhFilter::FilterCellText(int dataCol) const
{
    if (!FGrid || dataCol < 0 || dataCol >= FGrid->Columns()->Count()) return {};
    TColumnEh* c = FGrid->Columns()->Items(dataCol);
    return c->FieldName().empty() ? std::string() : c->STFilter()->ExpressionText();
}

// The filter row is the last fixed row, just above the first data row, and exists only while the
// filter is visible.
bool TSTDBGridEhFilter::IsFilterRow(int row) const { return FVisible && FGrid && row == FGrid->FirstDataRow() - 1; }

void TSTDBGridEhFilter::ToggleFilterEditor(bool open)
{
    if (open) OpenFilterEditor(FGrid->SelectedIndex());
    else CloseFilterEditor();
}

// Created without an owner; FEditor's smart pointer owns it.
TInplaceFilterEditEh* TSTDBGridEhFilter::MakeFilterEditor() { return new TInplaceFilterEditEh(nullptr); }

// The order matters. A pending record edit is ended, the previous cell is hidden (which stores its
// text), and the grid is scrolled to the new cell with painting locked. Only then is the editor
// placed and loaded with the new column's text.
void TSTDBGridEhFilter::OpenFilterEditor(int dataCol)
{
    if (!FVisible || !ColumnHasFilterCell(dataCol)) return;
    TCustomDBGridEh* g = FGrid;
    if (g->DataLink()->Active()) g->DataLink()->DataSet()->CheckBrowseMode();
    // Built once and reused for every cell; its key handlers route to this row filter.
    if (!FEditor) {
        FEditor.reset(MakeFilterEditor());
        FEditor->SetVisible(false);
        FEditor->SetParent(g);
        FEditor->SetBorderStyle(bsNone);
        FEditor->Font()->Assign(g->Font());
        FEditor->Font()->SetColor(clBlue);
        FEditor->SetColor(DBGridEh::BrightenColor(g->FixedColor(), 8));
        FEditor->OnHostKeyDown = [this](TInplaceFilterEditEh* e, WORD& key, TShiftState shift) {
            FilterEditorKeyDown(e, key, shift);
        };
        FEditor->OnKeyPress = [this](TObject*, char& key) { FilterEditorKeyPress(key); };
    }
    int previous = -1;
    // Kept in grid column numbers so that cell is repainted with the text it has just stored.
    if (FFilterCol != -1 && FEditor->Visible()) {
        previous = FFilterCol + g->IndicatorColCount();
        HideFilterEditor();
    }
    FFilterCol = dataCol;
    FEditorActive = true;
    g->HideEditor();
    // The catch unlocks painting before rethrowing, so a failed scroll leaves the paint lock
    // balanced.
    g->LockPaint();
    try {
        const int c = dataCol + g->IndicatorColCount();
        // With row select there is no current column to move, so LeftCol is scrolled one step at a
        // time until c is in view, never into the fixed columns.
        if (g->Options().Contains(dgRowSelect)) {
            if (c < g->LeftCol()) g->SetLeftCol(std::max(c, g->FixedCols()));
            else
                while (c > g->LeftCol() && c >= g->LeftCol() + g->VisibleColCount()) g->SetLeftCol(g->LeftCol() + 1);
        } else {
            g->MoveCol(c, 0, false);
        }
        g->InvalidateCell(c, g->FirstDataRow() - 1);
        if (previous >= 0) g->InvalidateCell(previous, g->FirstDataRow() - 1);
    } catch (...) {
        g->UnlockPaint();
        throw;
    }
    g->UnlockPaint();
    PlaceFilterEditor(true);
}

// While the grid has a selection the editor stays hidden, even though the row remains active.
bool TSTDBGridEhFilter::FilterEditorWanted() const
{
    return FEditorActive && FGrid->Selection()->SelectionType() == gstNon;
}

// With reload true the column's text is also loaded into the editor and selected; with false the
// editor is only repositioned. Nothing happens while FUpdateCount is above zero or without a grid.
void TSTDBGridEhFilter::PlaceFilterEditor(bool reload)
{
    if (FUpdateCount > 0 || !FGrid) return;
    // A cell that has gone away, or a row that is no longer active, closes the editing instead of
    // placing the editor.
    if (!FVisible || !ColumnHasFilterCell(FFilterCol) || !FEditorActive) {
        ToggleFilterEditor(false);
        return;
    }
    TRect r = FGrid->CellRect(FFilterCol + FGrid->IndicatorColCount(), FGrid->FirstDataRow() - 1);
    r.Left += 1;
    // The editor is hidden but still active, so a later placement without a selection shows it
    // again.
    if (!FilterEditorWanted()) {
        HideFilterEditor();
        return;
    }
    // Over the cell where it shows, and typed in the grid's direction.
    r = FGrid->ShownRect(r);
    FEditor->SetBiDiMode(FGrid->BiDiMode());
    // On reload the editor first appears with zero size at the cell's corner while it takes focus
    // and its text; the last line gives it the cell's full size.
    if (reload) FEditor->SetBounds(r.Left, r.Top, 0, 0);
    FEditor->SetVisible(true);
    if (FEditor->CanFocus()) FEditor->SetFocus();
    if (reload) {
        LoadFilterEditor(FFilterCol);
        FEditor->SelectAll();
    }
    FEditor->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// Works in two modes. A cell with a drop-down gets its list handlers, its saved size and, for a
// list filter, its key values with the text. A plain cell gets none of these and shows the stored
// text.
void TSTDBGridEhFilter::LoadFilterEditor(int dataCol)
{
    TColumnEh* column = FGrid->Columns()->Items(dataCol);
    TSTColumnFilterEh* f = column->STFilter();
    FEditor->Items()->Clear();
    if (f->HasDropDownButton()) {
        FEditor->OnCloseUp = [this](TObject* sender, bool accept) { FilterListClosed(sender, accept); };
        FEditor->OnGetItems = [this](TInplaceFilterEditEh* e) { FillFilterList(e); };
        FEditor->Clear();
        FEditor->SetDropDownButtonVisible(true);
        FEditor->DropDownBox()->SetSizable(true);
        if (!f->KeyFieldNames().empty()) FEditor->ShowKeyAndText(f->KeyValues(), f->ExpressionText());
        else FEditor->ShowKeyAndText(Null(), f->ExpressionText());
        // A column without a saved size gets 100 pixels and 17 rows; FilterListItemPicked saves
        // the size back.
        FEditor->DropDownBox()->SetWidth(f->DropDownWidth() > 0 ? f->DropDownWidth() : 100);
        FEditor->DropDownBox()->SetRows(f->DropDownRows() > 0 ? f->DropDownRows() : 17);
    } else {
        FEditor->OnGetItems = nullptr;
        FEditor->OnCloseUp = nullptr;
        FEditor->SetDropDownButtonVisible(false);
        FEditor->ShowKeyAndText(Null(), FilterCellText(dataCol));
    }
}

// Items and FListCodes are kept parallel: plain values have code 0, special items their ic code.
// Each special item is inserted at the top, so the last one inserted comes first. With sort
// marking on, the list reads order descending, order ascending, separator, clear filter, all, not
// empty, empty, then the values.
void TSTDBGridEhFilter::FillFilterList(TInplaceFilterEditEh* editor)
{
    if (FFilterCol < 0 || FFilterCol >= FGrid->Columns()->Count()) return;
    TColumnEh* column = FGrid->Columns()->Items(FFilterCol);
    TStrings* items = editor->Items();
    items->BeginUpdate();
    items->Clear();
    if (TStrings* values = column->STFilter()->CachedValues()) items->Assign(values);
    FListCodes.assign(size_t(items->Count()), 0);
    auto put = [&](int code, const std::string& text) {
        items->Insert(0, text);
        FListCodes.insert(FListCodes.begin(), code);
    };
    using cxClasses::GetResourceString;
    put(icEmpty, GetResourceString(&DBGridEhFilter::SEmptyItem));
    put(icNotEmpty, GetResourceString(&DBGridEhFilter::SNotEmptyItem));
    put(icAll, GetResourceString(&DBGridEhFilter::SAllItem));
    put(icClearFilter, GetResourceString(&DBGridEhFilter::SClearFilterItem));
    if (FGrid->OptionsEh().Contains(dghAutoSortMarking) && column->Title()->TitleButton()) {
        put(icSeparator, "-");
        put(icOrderAsc, GetResourceString(&DBGridEhFilter::SOrderAscItem));
        put(icOrderDesc, GetResourceString(&DBGridEhFilter::SOrderDescItem));
    }
    items->EndUpdate();
}

// For a special item, accept is set false so the combo box keeps its own text, and the item's
// effect is applied here. When the editor is shown, the drop-down's size is saved to the column
// first, whatever was picked.
void TSTDBGridEhFilter::FilterListItemPicked(TObject*, bool& accept)
{
    if (!accept || !FEditor) return;
    if (FFilterCol != -1 && FEditor && FEditor->Visible()) {
        TSTColumnFilterEh* f = FGrid->Columns()->Items(FFilterCol)->STFilter();
        f->SetDropDownWidth(FEditor->DropDownBox()->Width());
        f->SetDropDownRows(FEditor->DropDownBox()->Rows());
    }
    const int row = FEditor ? FEditor->ListItemIndex() : -1;
    // The code is 0 for a plain value and for a row outside the codes, such as when nothing was
    // picked.
    const int code = row >= 0 && size_t(row) < FListCodes.size() ? FListCodes[size_t(row)] : 0;
    // For a plain value accept stays true, and the combo box takes the value as its text.
    if (code < 1) return;
    // The box does not take a special item as its text.
    accept = false;
    // The text from before the drop-down comes back first; Empty, NotEmpty and All then overwrite
    // it.
    FEditor->ShowKeyAndText(Null(), FEditor->TextBeforeDrop());
    TDBGridColumnsEh* cols = FGrid->Columns();
    // Only one sort column is kept at a time: every marker is cleared before the picked column
    // gets its own.
    if (code == icOrderAsc || code == icOrderDesc) {
        cols->BeginUpdate();
        for (int i = 0; i < cols->Count(); ++i) cols->Items(i)->Title()->SetSortMarker(smNoneEh);
        cols->EndUpdate();
        FGrid->RebuildSortColumnList();
    }
    switch (code) {
    case icEmpty: FEditor->ShowKeyAndText(Null(), "=Null"); break;
    case icNotEmpty: FEditor->ShowKeyAndText(Null(), "<>Null"); break;
    case icAll: FEditor->ShowKeyAndText(Null(), ""); break;
    case icClearFilter: ClearGridFilter(); break;
    case icOrderAsc: cols->Items(FFilterCol)->Title()->SetSortMarker(smDownEh); break;
    case icOrderDesc: cols->Items(FFilterCol)->Title()->SetSortMarker(smUpEh); break;
    default: break;
    }
    // Clear filter always applies; codes numerically below icClearFilter apply only with
    // FApplyFilterOnPick.
    if (code == icClearFilter || (code < icClearFilter && FApplyFilterOnPick)) ApplyGridFilter();
    if (code == icOrderAsc || code == icOrderDesc) FGrid->DoSortMarkingChanged();
}

void TSTDBGridEhFilter::FilterListClosed(TObject* sender, bool accept)
{
    // accept is this method's own copy. A special item clears it, so the apply below runs only for
    // plain values, which FilterListItemPicked has not applied.
    FilterListItemPicked(sender, accept);
    if (accept && FApplyFilterOnPick) ApplyGridFilter();
}

// Enter applies the filter and is consumed, so the combo box does not act on it.
void TSTDBGridEhFilter::FilterEditorKeyPress(char& key)
{
    if (key != '\r') return;
    key = 0;
    ApplyGridFilter();
}

namespace {

// The caret stands after the last character with nothing or all selected from the start.
bool AtRightEdge(TCustomEdit* e)
{
    // For "abc", a caret at 3 with nothing selected, or all three characters selected from 0,
    // gives true; a caret at 2, or only "c" selected, gives false.
    const int len = Length(e->Text());
    return e->SelStart() + e->SelLength() == len && (e->SelLength() == 0 || e->SelStart() == 0);
}

bool AtLeftEdge(TCustomEdit* e)
{
    // True with the caret at 0 and nothing selected, or with the whole text selected.
    const int len = Length(e->Text());
    return e->SelStart() == 0 && (e->SelLength() == 0 || e->SelLength() == len);
}

} // namespace

// Keys that leave the cell have key zeroed through MoveToFilterCell; editing keys pass on. Nothing
// is handled while the drop-down list is open, so the arrows move within it.
void TSTDBGridEhFilter::FilterEditorKeyDown(TObject* sender, WORD& key, TShiftState shift)
{
    auto* e = DynamicCast<TInplaceFilterEditEh>(sender);
    if (!e || e->ListVisible()) return;
    const bool ctrl = shift.Contains(ssCtrl);
    switch (key) {
    case VK_TAB:
        if (FGrid->Options().Contains(dgTabs)) MoveToFilterCell(!shift.Contains(ssShift), false, key);
        break;
    case VK_LEFT:
        if (ctrl || AtLeftEdge(e)) MoveToFilterCell(false, ctrl, key);
        break;
    case VK_RIGHT:
        if (ctrl || AtRightEdge(e)) MoveToFilterCell(true, ctrl, key);
        break;
    case VK_HOME:
        if (ctrl || AtLeftEdge(e)) MoveToFilterCell(false, true, key);
        break;
    case VK_END:
        if (ctrl || AtRightEdge(e)) MoveToFilterCell(true, true, key);
        break;
    case VK_UP:
        // Plain Up is swallowed: there is no row above the filter row to move to.
        if (shift.Empty()) key = 0;
        break;
    case VK_DOWN:
        // Down or Ctrl+Down leaves the row for the data cells in the same column. Other modifiers,
        // or a closed data set, leave the key to the editor.
        if ((shift.Empty() || shift == TShiftState{ssCtrl}) && FGrid->DataLink()->Active()) {
            FGrid->SetSelectedIndex(FFilterCol);
            if (shift.Empty()) {
                // To the record shown in the first data row.
                const int back = FGrid->DataLink()->ActiveRecord();
                if (back > 0) FGrid->DataLink()->DataSet()->MoveBy(-back);
            }
            CloseFilterEditor();
            key = 0;
        }
        break;
    // F2 puts the caret after the text with nothing selected.
    case VK_F2:
        e->SetSelStart(Length(e->Text()));
        e->SetSelLength(0);
        key = 0;
        break;
    default:
        break;
    }
}

// Works in grid column numbers from first to last and turns them back into data columns for
// ColumnHasFilterCell. key is always consumed, even when no cell is found.
void TSTDBGridEhFilter::MoveToFilterCell(bool forward, bool toEnd, WORD& key)
{
    key = 0;
    const int first = FGrid->IndicatorColCount();
    const int last = FGrid->ColCount() - 1;
    const int step = forward ? 1 : -1;
    int c;
    if (toEnd) {
        // From beyond the far end back towards the cells.
        c = forward ? last : first;
        while (c >= first && c <= last && !ColumnHasFilterCell(c - first)) c -= step;
    } else {
        // With one indicator column and 5 data columns (first 1, last 5), moving forward from data
        // column 4 gives c = 6, which wraps to 1.
        const int start = FFilterCol + first;
        c = start + step;
        if (c > last) c = first;
        else if (c < first) c = last;
        // The wrap landed on the starting cell, as happens with a single column.
        if (c == start) return;
        while (c >= first && c <= last && !ColumnHasFilterCell(c - first)) c += step;
    }
    // The skip does not wrap, so running off either end without finding a filter cell leaves the
    // editor where it is.
    if (c < first || c > last) return;
    OpenFilterEditor(c - first);
}

// The text is stored after hiding, while the editor still holds it, and the cell is repainted to
// show it. A text that fails to parse throws from the store after the editor is already hidden.
void TSTDBGridEhFilter::HideFilterEditor()
{
    if (!FEditor || !FEditor->Visible()) return;
    // Focus moves to the grid before the focused editor is hidden.
    if (FGrid->Visible() && FGrid->CanFocus() && FEditor->Focused()) FGrid->SetFocus();
    FEditor->SetVisible(false);
    if (FFilterCol != -1) {
        StoreFilterText(FFilterCol);
        FGrid->InvalidateCell(FFilterCol + FGrid->IndicatorColCount(), FGrid->FirstDataRow() - 1);
    }
}

void TSTDBGridEhFilter::CloseFilterEditor()
{
    // While FUpdateCount is above zero the row stays open and the editor is left untouched.
    if (FUpdateCount > 0) return;
    HideFilterEditor();
    FEditorActive = false;
    // The grid's own cell editor comes back only when dgAlwaysShowEditor asks for it.
    LeaveFilterRow();
}

void TSTDBGridEhFilter::LeaveFilterRow()
{
    if (!FGrid) return;
    if (FGrid->Options().Contains(dgAlwaysShowEditor)) FGrid->ShowEditor();
    else FGrid->HideEditor();
}

void TSTDBGridEhFilter::StoreFilterText(int dataCol)
{
    if (dataCol < 0 || dataCol >= FGrid->Columns()->Count() || !FEditor) return;
    TColumnEh* column = FGrid->Columns()->Items(dataCol);
    // Same rule as FilterCellText: columns without a field never take filter text.
    if (column->FieldName().empty()) return;
    column->STFilter()->StoreExpressionText(FEditor->Text());
}

void TSTDBGridEhFilter::StoreCurrentFilterText()
{
    if (FFilterCol != -1) StoreFilterText(FFilterCol);
}

// Stores the open editor's text, then filters through OnApplyFilter when the grid has one and
// through the data service otherwise. On both the normal and the exception path it then restores
// the scroll position, re-places the editor with reloaded text, recalculates the sums and
// repaints.
void TSTDBGridEhFilter::ApplyGridFilter()
{
    if (FFilterCol != -1 && FEditor && FEditor->Visible()) StoreFilterText(FFilterCol);
    // Refiltering can scroll the grid; the left column is restored if it still exists.
    const int leftCol = FGrid->LeftCol();
    auto after = [&] {
        if (leftCol < FGrid->ColCount()) FGrid->SetLeftCol(leftCol);
        PlaceFilterEditor(true);
        if (FGrid->SumList()->Active()) FGrid->SumList()->RecalculateAll();
        FGrid->Invalidate();
    };
    try {
        if (FGrid->OnApplyFilter) FGrid->OnApplyFilter(FGrid);
        else ApplyFilterByDataService();
    } catch (...) {
        after();
        throw;
    }
    after();
}

// Painting is locked while records are refiltered and unlocked again on both paths.
void TSTDBGridEhFilter::ApplyFilterByDataService()
{
    TDBGridEhDataService* service = DBGridEh::DataService();
    FGrid->LockPaint();
    try {
        // Without a handler of its own the grid filters the records itself,
        // so that a filter applied is never a filter ignored.
        if (service->FilterHandler) service->RunFilter(FGrid);
        else FilterDataSet();
    } catch (...) {
        FGrid->UnlockPaint();
        throw;
    }
    FGrid->UnlockPaint();
}

// Only clears the column filters; applying is left to the caller, as FilterListItemPicked does for
// icClearFilter.
void TSTDBGridEhFilter::ClearGridFilter()
{
    CloseFilterEditor();
    for (int i = 0; i < FGrid->Columns()->Count(); ++i) FGrid->Columns()->Items(i)->STFilter()->ClearFilter();
    FGrid->Invalidate();
}

// Up enters the filter row from the first record (Bof), or from any record with Ctrl. Returns true
// when the key was taken, even if no cell could be opened.
bool TSTDBGridEhFilter::EnterFilterRow(WORD key, TShiftState shift)
{
    if (key != VK_UP || !FVisible || !FGrid->DataLink()->Active()) return false;
    if (!FGrid->DataLink()->Bof() && !shift.Contains(ssCtrl)) return false;
    int col = FGrid->SelectedIndex();
    // Row select has no current column, so the cell is chosen from the view.
    if (FGrid->Options().Contains(dgRowSelect)) {
        // The column last edited when it is in view, else the first shown one with a filter cell.
        const int first = FGrid->IndicatorColCount();
        int c = FFilterCol;
        const bool inView = c >= 0 && c + first >= FGrid->LeftCol() && c + first < FGrid->LeftCol() + FGrid->VisibleColCount();
        // With one indicator column and LeftCol 3, the walk starts at data column 2.
        if (!inView) c = FGrid->LeftCol() - first;
        while (c < FGrid->Columns()->Count() && !ColumnHasFilterCell(c)) ++c;
        col = c;
    }
    OpenFilterEditor(col);
    return true;
}

// Returns true only when the press opened a filter cell; false leaves the press to the grid.
bool TSTDBGridEhFilter::FilterCellPressed(int col, int row)
{
    // A press in the data cells ends the filter editing.
    if (FEditorActive && row >= FGrid->FirstDataRow() && col >= FGrid->IndicatorColCount()) {
        CloseFilterEditor();
        return false;
    }
    // Presses on the indicator or outside the filter row are not taken.
    if (!IsFilterRow(row) || col < FGrid->IndicatorColCount()) return false;
    const int dataCol = col - FGrid->IndicatorColCount();
    if (!ColumnHasFilterCell(dataCol)) return false;
    FGrid->ClearSelection();
    OpenFilterEditor(dataCol);
    return true;
}

// Draws one cell of the filter row: the stored text in blue on a brightened fixed color, with a
// drop-down button at the right when the column has one. A column without a filter cell gets a
// plain fixed-color cell.
void TSTDBGridEhFilter::DrawFilterCell(int dataCol, const TRect& rect)
{
    TCanvas* c = FGrid->Canvas();
    c->Brush()->SetColor(DBGridEh::BrightenColor(FGrid->FixedColor(), 8));
    if (!ColumnHasFilterCell(dataCol)) {
        c->Brush()->SetColor(FGrid->FixedColor());
        c->FillRect(rect);
        return;
    }
    TColumnEh* column = FGrid->Columns()->Items(dataCol);
    const bool button = column->STFilter()->HasDropDownButton();
    const bool flat = FGrid->Flat();
    // The button is the flat edit button's width plus one, or the system scroll bar width when not
    // flat; without a button the width is 0.
    const int bw = !button ? 0 : flat ? ToolCtrlsEh::FlatEditButtonWidth() + 1 : GetSystemMetrics(SM_CXVSCROLL);
    TRect text = rect;
    // The text area never gets a negative width, even in a cell narrower than the button.
    text.Right = std::max(text.Left, text.Right - bw);
    c->Font()->Assign(FGrid->Font());
    c->Font()->SetColor(clBlue);
    c->Pen()->SetColor(clBlack);
    // In the grid's reading order, kept to its reading side.
    FGrid->WriteCellTextMirrored(c, text, true, 1, 1, FilterCellText(dataCol), taLeftJustify, column->Layout(), false,
                                 false);
    if (!button) return;
    // The button is no taller than the cell; any space below it is filled to match the cell.
    const int h = std::min(rect.Bottom - rect.Top,
                           ToolCtrlsEh::EditButtonHeightFor(rect.Right - text.Right - (flat ? 1 : 0), flat));
    FGrid->DrawCellButton(c, ebsDropDownEh, nullptr, FGrid->FixedColor(), false, flat, rect,
                          TRect{text.Right, rect.Top, rect.Right, rect.Top + h});
    if (rect.Top + h < rect.Bottom) {
        c->Brush()->SetColor(flat ? FGrid->FixedColor() : DBGridEh::BrightenColor(FGrid->FixedColor(), 8));
        c->FillRect(TRect{text.Right, rect.Top + h, rect.Right, rect.Bottom});
    }
}

// ---- the grid's own record filter ------------------------------------------------------------------

namespace DBGridEhFilter {

// A % matches any run of characters, the empty run included, and _ matches exactly one; there is
// no escape character. Both sides are upper-cased and compared as UTF-16, so _ matches one UTF-16
// unit. Tracing "%C" on "ACBC": A fails against C, so the retry from text position 1 matches C.
// The pattern then ends before the text, so the retry from 2 fails on B, and the retry from 3
// matches C: true.
bool LikeMatches(const std::string& text, const std::string& pattern)
{
    const std::u16string t = Utf8ToUtf16(AnsiUpperCase(text)), p = Utf8ToUtf16(AnsiUpperCase(pattern));
    // Iterative matching with one backtrack point for the last %.
    size_t ti = 0, pi = 0, starP = std::u16string::npos, starT = 0;
    while (ti < t.size()) {
        // A % in the pattern is always the wildcard, even over a % in the text.
        if (pi < p.size() && p[pi] == u'%') {
            starP = pi++;
            starT = ti;
        } else if (pi < p.size() && (p[pi] == u'_' || p[pi] == t[ti])) {
            ++ti;
            ++pi;
        } else if (starP != std::u16string::npos) {
            // Backtrack: the last % absorbs one more text character, and matching resumes right
            // after it.
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'%') ++pi;
    // Trailing % signs match the empty rest, so "ab%" accepts "ab".
    return pi == p.size();
}

namespace {

// -1, 0 or 1; text compares ignoring case, numbers and dates by value (as
// text when a side is no number or date, as a field other than the column's may be).
int CompareFilterValues(const Variant& value, const Variant& operand, TFilterValueKindEh kind)
{
    if (kind == fvkNumberEh || kind == fvkDateTimeEh) {
        try {
            // With the number kind, "10" compares above "9", where text comparison would put it
            // below. When a conversion throws an Exception, the comparison falls through to text.
            const double a = kind == fvkNumberEh ? VarAsType(value, varDouble).AsDouble() : double(VarToDateTime(value));
            const double b =
                kind == fvkNumberEh ? VarAsType(operand, varDouble).AsDouble() : double(VarToDateTime(operand));
            return a < b ? -1 : a > b ? 1 : 0;
        } catch (const Exception&) {
        }
    }
    // Text comparison ignores case, so "abc" equals "ABC".
    const int r = AnsiCompareText(VarToStr(value), VarToStr(operand));
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

} // namespace

// Decides whether one field value passes one term. A Null or Empty field passes only Null and the
// negative operators, so with "<> 5" a record whose field is Null is kept. flNone and any operator
// not handled below pass.
bool TermMatches(TFilterLexemeEh op, const Variant& operand, const Variant& value, TFilterValueKindEh kind)
{
    const bool isNull = VarIsNull(value) || VarIsEmpty(value);
    if (op == flNull) return isNull;
    if (op == flNotNull) return !isNull;
    if (op == flNone) return true;
    if (isNull) return op == flNotEqual || op == flNotLike || op == flNotIn;
    switch (op) {
    case flEqual: return CompareFilterValues(value, operand, kind) == 0;
    case flNotEqual: return CompareFilterValues(value, operand, kind) != 0;
    case flGreater: return CompareFilterValues(value, operand, kind) > 0;
    case flLess: return CompareFilterValues(value, operand, kind) < 0;
    case flGreaterOrEqual: return CompareFilterValues(value, operand, kind) >= 0;
    case flLessOrEqual: return CompareFilterValues(value, operand, kind) <= 0;
    case flLike: return LikeMatches(VarToStr(value), VarToStr(operand));
    case flNotLike: return !LikeMatches(VarToStr(value), VarToStr(operand));
    case flIn:
    case flNotIn: {
        // In passes when any listed value compares equal, NotIn when none does; a single operand
        // counts as a one-item list.
        bool found = false;
        for (const Variant& v : OperandValues(operand))
            if (CompareFilterValues(value, v, kind) == 0) found = true;
        return found == (op == flIn);
    }
    default: return true;
    }
}

} // namespace DBGridEhFilter

// A record passes only when it passes every column filter, as the columns are ANDed. A column
// without a term, or whose filter field list comes back empty, is skipped.
bool TSTDBGridEhFilter::RecordMatches(TDataSet* ds) const
{
    using DBGridEhFilter::TermMatches;
    for (int i = 0; i < FGrid->Columns()->Count(); ++i) {
        TSTColumnFilterEh* f = FGrid->Columns()->Items(i)->STFilter();
        const TSTFilterExpressionEh e = f->ParsedExpression();
        if (e.FirstOp == flNone) continue;
        std::vector<TField*> fields;
        ds->GetFieldList(fields, f->FilterFieldName());
        if (fields.empty()) continue;
        Variant value;
        // Several fields, as with a lookup over two key fields, give an array that is compared
        // against an array of keys.
        if (fields.size() == 1) value = fields[0]->Value();
        else {
            std::vector<Variant> values;
            for (TField* fld : fields) values.push_back(fld->Value());
            value = VarArrayOf(values);
        }
        if (!f->KeyFieldNames().empty()) {
            // A list filter: the record's keys against the keys the text named.
            const Variant keys = f->FilterOperand1();
            // flNull, meaning the text named no list entry, keeps records whose field is Null or
            // empty text. Otherwise an array is compared by VarSameValue, and a single value with
            // Equal as case-insensitive text, so key 5 matches "5".
            bool ok = e.FirstOp == flNull ? VarIsNull(value) || VarToStr(value).empty()
                                          : VarIsArray(value) ? VarSameValue(value, keys)
                                                              : TermMatches(flEqual, keys, value, fvkOtherEh);
            if (!ok) return false;
            continue;
        }
        const TFilterValueKindEh kind = e.ValueKind;
        const bool first = TermMatches(e.FirstOp, e.FirstOperand, value, kind);
        bool result = first;
        // A junction without a second term leaves the first term's result as it is.
        if (e.Junction != flNone && e.SecondOp != flNone) {
            const bool second = TermMatches(e.SecondOp, e.SecondOperand, value, kind);
            result = e.Junction == flAnd ? first && second : first || second;
        }
        if (!result) return false;
    }
    return true;
}

// Filters the grid's data set with RecordMatches through OnFilterRecord, keeping the data set's
// own handler and Filtered flag so both can be given back.
void TSTDBGridEhFilter::FilterDataSet()
{
    TDataSet* ds = FGrid->DataLink()->DataSet();
    if (!ds) return;
    bool any = false;
    for (int i = 0; i < FGrid->Columns()->Count(); ++i)
        if (FGrid->Columns()->Items(i)->STFilter()->ParsedExpression().FirstOp != flNone) any = true;
    // On first use, or when the grid's data set has changed, the previous data set gets its
    // handler and flag back and the new one's are saved.
    if (FFilteredDataSet.Get() != ds) {
        if (TDataSet* old = FFilteredDataSet.Get()) {
            old->OnFilterRecord = FPriorFilterRecord;
            old->SetFiltered(false);
            old->SetFiltered(FPriorFiltered);
        }
        FFilteredDataSet = ds;
        FPriorFilterRecord = ds->OnFilterRecord;
        FPriorFiltered = ds->Filtered();
    }
    // The data set's own filter handler still decides first.
    TFilterRecordEvent prior = FPriorFilterRecord;
    // The saved handler runs first; only records it accepts are tested by RecordMatches.
    ds->OnFilterRecord = [this, prior](TDataSet* d, bool& accept) {
        if (prior) prior(d, accept);
        if (accept) accept = RecordMatches(d);
    };
    // Turning Filtered off then on makes the data set refilter with the new handler. It stays off
    // when no column has a term and the data set was not filtered before.
    ds->SetFiltered(false);
    if (any || FPriorFiltered) ds->SetFiltered(true);
}

// Drops every column's cached drop-down values, so the next drop-down reads them again.
void TSTDBGridEhFilter::DropValueLists()
{
    for (int i = 0; FGrid && i < FGrid->Columns()->Count(); ++i) FGrid->Columns()->Items(i)->STFilter()->DropValueListCache();
}

// The filter row adds one fixed row while the row filter is visible.
int TCustomDBGridEh::FilterRowCount() const { return FSTFilter && FSTFilter->Visible() ? 1 : 0; }
