// Edit masks ("!999-9999;1;_") and the single-line edit that types through
// one: every template character is an editable position taking a class of
// characters (digit, letter, any) or a literal that is shown and skipped.
// The second field says whether the literals belong to the value (1, the
// default) or only to the display (0); the third is the character shown in
// an empty position ('_' by default).
//
// Template characters: 0 digit, 9 digit or blank, # digit, sign or blank,
// L letter, l letter or blank, A letter or digit, a letter, digit or blank,
// C any character, c any character or blank; > upper case and < lower case
// for what follows, <> neither; \ takes the next character as a literal;
// : and / are the time and date separators; _ is a space; ! and anything
// else are kept as they are (! only as a marker).
#pragma once

#include "Exceptions.h"
#include "StdCtrls.h"

#include <string>
#include <vector>

QZ_EXCEPTION(EDBEditError, Exception)

// A parsed edit mask.
class TEditMask {
public:
    // The longest mask taken; a longer one is refused.
    static constexpr size_t MaxMaskLength = 1024;

    TEditMask() = default;
    // Raises EDBEditError for a mask longer than MaxMaskLength.
    explicit TEditMask(const std::string& mask);

    bool Empty() const { return FItems.empty(); }
    int Count() const { return int(FItems.size()); }
    bool IsLiteral(int pos) const;
    bool IsRequired(int pos) const;
    // Whether position pos takes ch; ch comes back in the position's case.
    bool Accepts(int pos, char32_t& ch) const;
    char32_t Literal(int pos) const;
    char32_t Blank() const { return FBlank; }
    bool SaveLiterals() const { return FSaveLiterals; }

    // The display form of a value: with literals the value is laid over the
    // template character by character, without them its characters fill the
    // editable positions in turn; characters a position refuses leave it blank.
    std::u32string Format(const std::u32string& value) const;
    // The value of a display form: literals only when they are saved, blank
    // positions as spaces; empty when nothing was entered.
    std::u32string Value(const std::u32string& display) const;
    // The first required position left blank (or holding what it refuses), -1 when none.
    int FirstInvalid(const std::u32string& display) const;
    // The next editable position at or after pos (Count() when none), and the last one before pos (-1).
    int NextEditable(int pos) const;
    int PrevEditable(int pos) const;

private:
    enum TKind : uint8_t { mkLiteral, mkDigit, mkDigitSign, mkLetter, mkAlnum, mkAny };
    enum TCase : uint8_t { mcNone, mcUpper, mcLower };
    struct TItem {
        TKind Kind = mkLiteral;
        bool Required = false;
        TCase Case = mcNone;
        char32_t Ch = 0;   // the literal
    };
    std::vector<TItem> FItems;
    char32_t FBlank = U'_';
    bool FSaveLiterals = true;
};

// The routine form: the value laid into the mask, as the edit would show it.
std::string FormatMaskText(const std::string& mask, const std::string& value);

// An edit typing through its EditMask: typed and pasted characters overwrite
// the editable positions from the caret on, literals are skipped, Backspace
// and Delete leave blanks. Without a mask it is the plain edit.
class TCustomMaskEdit : public TCustomEdit {
    QZ_CLASS(TCustomMaskEdit, TCustomEdit)
public:
    explicit TCustomMaskEdit(TComponent* owner = nullptr);

    const std::string& EditMask() const { return FEditMaskText; }
    // Keeps the value: the current text is laid into the new mask.
    void SetEditMask(const std::string& v);
    bool IsMasked() const { return !FMask.Empty(); }
    const TEditMask& Mask() const { return FMask; }
    // The text as shown, literals and blanks included.
    std::string EditText() const { return TCustomEdit::GetText(); }
    void SetEditText(const std::string& v);
    // Raises EDBEditError, with the caret on the first position to fill,
    // while the user's text leaves a required position blank.
    virtual void ValidateEdit();

    // Masked: the value (see TEditMask::Value); the setter lays it into the mask.
    std::string GetText() const override;
    void SetText(const std::string& v) override;

protected:
    void DefaultHandler(TMessage& message) override;
    // Whether the text may change now (a data-aware edit asks its data).
    virtual bool EditCanModify() { return true; }
    // A refused character or change.
    virtual void MaskRefused();

private:
    // Puts the display text in as a change of the user's, the caret at caret.
    void ApplyMasked(const std::u32string& display, int caret);
    std::u32string Display() const;
    std::u32string MaskedDisplay() const;
    // Whether the text may change now; a refusal beeps.
    bool MayChange();
    // Blanks the editable positions of [start, end).
    void BlankRange(std::u32string& display, int start, int end) const;
    void MaskedChar(char32_t ch);
    void MaskedClear(bool backspace);
    void MaskedPaste(const std::u32string& text);
    std::string FEditMaskText;
    TEditMask FMask;
    char16_t FPendingHigh = 0;
};
