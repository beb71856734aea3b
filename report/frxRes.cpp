/*
 * Keeps the keyed text table and three lazily built image lists behind a private TImpl. Add and
 * Get map upper-cased keys to slots in Texts, so lookups ignore case. LocalizeForm reads a form's
 * text block from the same table and writes each line into a string property through run-time type
 * information. The image lists are created on first request and filled by cutting the library's
 * drawn strips into tiles; later Load calls append to them or replace them. Resources builds one
 * table on its first call and fills it through frxrcClass::AddTexts.
 */
#include "frxRes.h"
#include "frxResImages.h"
#include "frxUtils.h"

#include "Graphics.h"
#include "ImgList.h"

#include "Components.h"
#include "StringLists.h"
#include "TextUtils.h"
#include "TypInfo.h"

#include <map>

// Texts is only ever appended to or overwritten in place, never shrunk, so every index held in
// Keys stays valid.
struct TfrxResources::TImpl {
    // Upper-cased key -> index into Texts.
    std::map<std::string, size_t> Keys;
    std::vector<std::string> Texts;
    std::unique_ptr<TImageList> Buttons, DisabledButtons, Objects;
};

TfrxResources::TfrxResources() : FImpl(std::make_unique<TImpl>()) {}
TfrxResources::~TfrxResources() = default;

void TfrxResources::Add(const std::string& key, const std::string& text)
{
    std::string k = UpperCase(key);
    auto it = FImpl->Keys.find(k);
    if (it != FImpl->Keys.end()) {
        // A repeated key keeps its slot, so later Add calls override texts without growing the
        // table or changing TextCount.
        FImpl->Texts[it->second] = text;
        return;
    }
    // The new index is Texts.size() taken before push_back, which is exactly the slot the next
    // line fills.
    FImpl->Keys.emplace(k, FImpl->Texts.size());
    FImpl->Texts.push_back(text);
}

std::string TfrxResources::Get(const std::string& key) const
{
    auto it = FImpl->Keys.find(UpperCase(key));
    // A missing key comes back exactly as the caller wrote it, not upper-cased.
    return it == FImpl->Keys.end() ? key : FImpl->Texts[it->second];
}

int TfrxResources::TextCount() const { return int(FImpl->Texts.size()); }

void TfrxResources::LocalizeForm(TComponent* form) const
{
    if (!form) return;
    auto it = FImpl->Keys.find(UpperCase(form->ClassName()));
    if (it == FImpl->Keys.end()) return;
    TStringList lines;
    lines.SetText(FImpl->Texts[it->second]);
    for (int i = 0; i < lines.Count(); ++i) {
        std::string line = lines[i];
        size_t eq = line.find('=');
        // Lines with no '=' and lines that begin with '=' have no property name and are skipped.
        if (eq == std::string::npos || eq == 0) continue;
        std::string name = line.substr(0, eq);
        // Values are cut to at most 4096 characters.
        std::string value = line.substr(eq + 1, 4096);
        TObject* target = form;
        size_t dot = name.find('.');
        if (dot != std::string::npos) {
            // The part before the first dot names a component the form owns, and the rest is the
            // property. An unknown component skips only this line.
            target = form->FindComponent(name.substr(0, dot));
            name = name.substr(dot + 1);
            if (!target) continue;
        }
        PPropInfo info = GetPropInfo(target, name);
        // Unknown properties and properties with no string setter are skipped the same way.
        if (!info || !info->SetStr) continue;
        // A setter that throws changes only that property; the remaining lines are still applied.
        try {
            SetStrProp(target, info, value);
        } catch (const std::exception&) {
        }
    }
}

void TfrxResources::MakeButtonLists()
{
    // Buttons is created only together with DisabledButtons, so it stands for both lists.
    if (FImpl->Buttons) return;
    FImpl->Buttons = std::make_unique<TImageList>(nullptr);
    FImpl->DisabledButtons = std::make_unique<TImageList>(nullptr);
    // Passing false is enough, because both lists were created empty just above.
    LoadButtonImages(frxResImages::ButtonsBitmap().get(), false);
}

void TfrxResources::MakeObjectList()
{
    if (FImpl->Objects) return;
    FImpl->Objects = std::make_unique<TImageList>(nullptr);
    FImpl->Objects->SetWidth(22);
    FImpl->Objects->SetHeight(22);
    LoadObjectImages(frxResImages::ObjectsBitmap().get(), false);
}

TCustomImageList* TfrxResources::ButtonImageList()
{
    MakeButtonLists();
    return FImpl->Buttons.get();
}

TCustomImageList* TfrxResources::DisabledButtonImageList()
{
    MakeButtonLists();
    return FImpl->DisabledButtons.get();
}

TCustomImageList* TfrxResources::ObjectImageList()
{
    MakeObjectList();
    return FImpl->Objects.get();
}

void TfrxResources::LoadButtonImages(TBitmap* bitmap, bool replace)
{
    MakeButtonLists();
    if (replace) {
        FImpl->Buttons->Clear();
        FImpl->DisabledButtons->Clear();
    }
    frxUtils::SliceBitmapToImageList(bitmap, 16, 16, FImpl->DisabledButtons.get(), FImpl->Buttons.get());
}

void TfrxResources::LoadObjectImages(TBitmap* bitmap, bool replace)
{
    MakeObjectList();
    if (replace) FImpl->Objects->Clear();
    frxUtils::SliceBitmapToImageList(bitmap, 22, 22, nullptr, FImpl->Objects.get());
}

namespace frxRes {
TfrxResources& Resources()
{
    // The static local is initialised once, under the language's thread-safe rule for
    // function-local statics. The table is never deleted, so references to it stay usable until
    // the process exits.
    static TfrxResources* res = [] {
        auto* r = new TfrxResources();
        frxrcClass::AddTexts(*r);
        return r;
    }();
    return *res;
}
}
