// Edit masks of any text, as fields and columns store them: the bytes up to
// the first zero are the mask, what follows is a value laid into it. A mask
// is taken or refused with EDBEditError; a taken one formats any value, and
// the value read back from that, to exactly its own length.
#include "Mask.h"
#include "TextUtils.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t zero = all.find('\0');
    std::string mask = all.substr(0, zero);
    std::string value = zero == std::string::npos ? std::string() : all.substr(zero + 1);
    TEditMask m;
    try {
        m = TEditMask(mask);
    } catch (const EDBEditError&) {
        Check(mask.size() > TEditMask::MaxMaskLength);
        return 0;
    }
    std::u16string w = Utf8ToUtf16(value);
    std::u32string v(w.begin(), w.end());
    std::u32string shown = m.Format(v);
    Check(int(shown.size()) == m.Count());
    std::u32string back = m.Value(shown);
    Check(int(m.Format(back).size()) == m.Count());
    int bad = m.FirstInvalid(shown);
    Check(bad >= -1 && bad < m.Count());
    Check(m.NextEditable(0) <= m.Count() && m.PrevEditable(m.Count()) < m.Count());
    (void)FormatMaskText(mask, value);
    return 0;
}
