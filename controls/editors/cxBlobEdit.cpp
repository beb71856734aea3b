// The blob edit, its properties, popup editors, view data and view info.
#include "cxBlobEdit.h"

#include "cxButtons.h"
#include "cxEditDBRegisteredRepositoryItems.h"
#include "cxEditTextUtils.h"
#include "cxEditUtils.h"

#include "ComponentStreams.h"
#include "ImgList.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "TypInfo.h"

#include <cstring>

using cxClasses::GetResourceString;

// Publishes the names of the TcxBlobEditKind and TcxBlobPaintStyle values for the enum properties
// defined below.
QZ_ENUM_TYPEINFO(TcxBlobEditKind, "bekAuto", "bekMemo", "bekPict", "bekOle", "bekBlob")
QZ_ENUM_TYPEINFO(TcxBlobPaintStyle, "bpsDefault", "bpsIcon", "bpsText")

namespace {
// Each record pairs a resource identifier with its default text and is looked up through
// GetResourceString.
const TcxResourceStringRec scxSEditRepositoryBlobItem = {"scxSEditRepositoryBlobItem",
                                                         "BlobEdit|Represents the BLOB editor"};
const TcxResourceStringRec cxSBlobButtonOK = {"cxSBlobButtonOK", "确定(&O)"};
const TcxResourceStringRec cxSBlobButtonCancel = {"cxSBlobButtonCancel", "取消(&C)"};
const TcxResourceStringRec cxSBlobButtonClose = {"cxSBlobButtonClose", "关闭(&C)"};
const TcxResourceStringRec cxSBlobMemo = {"cxSBlobMemo", "(备注)"};
const TcxResourceStringRec cxSBlobMemoEmpty = {"cxSBlobMemoEmpty", "(无备注)"};
const TcxResourceStringRec cxSBlobPicture = {"cxSBlobPicture", "(图片)"};
const TcxResourceStringRec cxSBlobPictureEmpty = {"cxSBlobPictureEmpty", "(无图片)"};

// One icon's size. It is also used to centre the icon in the content rect and to widen the
// measured content size.
constexpr int BlobIconWidth = 18;
constexpr int BlobIconHeight = 16;

// Publishes each property with its getter, setter and default. PictureGraphicClassName is written
// only when IsPictureGraphicClassNameStored agrees.
void DefineBlobPropertiesProps(std::vector<TPropInfo>& props)
{
    using P = TcxCustomBlobEditProperties;
    props.push_back(PublishBool<P>("AlwaysSaveData", &P::AlwaysSaveData, &P::SetAlwaysSaveData, true));
    props.push_back(PublishEnum<P>("BlobEditKind", &P::BlobEditKind, &P::SetBlobEditKind, bekAuto));
    props.push_back(PublishEnum<P>("BlobPaintStyle", &P::BlobPaintStyle, &P::SetBlobPaintStyle, bpsIcon));
    props.push_back(PublishBool<P>("ImmediatePopup", &P::ImmediatePopup, &P::SetImmediatePopup, true));
    props.push_back(PublishBool<P>("ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost, false));
    props.push_back(PublishBool<P>("MemoAutoReplace", &P::MemoAutoReplace, &P::SetMemoAutoReplace, false));
    props.push_back(PublishInt<P>("MemoMaxLength", &P::MemoMaxLength, &P::SetMemoMaxLength, 0));
    props.push_back(PublishBool<P>("MemoOEMConvert", &P::MemoOEMConvert, &P::SetMemoOEMConvert, false));
    props.push_back(PublishBool<P>("MemoWantReturns", &P::MemoWantReturns, &P::SetMemoWantReturns, true));
    props.push_back(PublishBool<P>("MemoWantTabs", &P::MemoWantTabs, &P::SetMemoWantTabs, true));
    props.push_back(PublishBool<P>("MemoWordWrap", &P::MemoWordWrap, &P::SetMemoWordWrap, true));
    props.push_back(PublishBool<P>("PictureAutoSize", &P::PictureAutoSize, &P::SetPictureAutoSize, true));
    props.push_back(PublishString<P>("PictureFilter", &P::PictureFilter, &P::SetPictureFilter));
    props.push_back(PublishString<P>("PictureGraphicClassName", &P::PictureGraphicClassName,
                                     &P::SetPictureGraphicClassName)
                        .StoredBy([](TObject* o) { return static_cast<P*>(o)->IsPictureGraphicClassNameStored(); }));
    props.push_back(PublishBool<P>("ShowExPopupItems", &P::ShowExPopupItems, &P::SetShowExPopupItems, true));
    props.push_back(PublishBool<P>("ShowPicturePopup", &P::ShowPicturePopup, &P::SetShowPicturePopup, true));
}

// Sets a flag for a scope.
struct TFlagScope {
    bool& Flag;
    bool Old;
    // The destructor puts back the value saved here, so leaving the scope, by return or by
    // exception, restores the flag.
    TFlagScope(bool& AFlag, bool AValue) : Flag(AFlag), Old(AFlag) { Flag = AValue; }
    ~TFlagScope() { Flag = Old; }
};

// The memo's text as it holds it (its lines joined would end with a line
// break the text does not have).
std::string MemoText(TcxPopupMemo* AMemo)
{
    // Uses the inner edit's text when there is one, and otherwise the edit value converted to a
    // string.
    return AMemo->InnerEdit() ? AMemo->InnerEdit()->Text() : VarToStr(AMemo->EditValue());
}

bool HasValue(const Variant& AValue)
{
    // A value counts as present unless it is Null, Empty or an empty string. This is what picks
    // the filled icon.
    return !AValue.IsNull() && !AValue.IsEmpty() && !(VarIsStr(AValue) && VarToStr(AValue).empty());
}
}  // namespace

QZ_CLASS_IMPL_PROPS(TcxCustomBlobEditProperties, TcxCustomPopupEditProperties, DefineBlobPropertiesProps)
QZ_CLASS_IMPL(TcxBlobEditProperties, TcxCustomBlobEditProperties)
QZ_CLASS_IMPL(TcxPopupMemo, TcxMemo)
QZ_CLASS_IMPL(TcxPopupImage, TcxImage)
QZ_CLASS_IMPL(TcxBlobEditPopupWindow, TcxPopupEditPopupWindow)
QZ_CLASS_IMPL(TcxBlobEditViewInfo, TcxCustomTextEditViewInfo)
QZ_CLASS_IMPL(TcxBlobEditViewData, TcxCustomDropDownEditViewData)
QZ_CLASS_IMPL(TcxCustomBlobEdit, TcxCustomPopupEdit)
QZ_CLASS_IMPL(TcxBlobEdit, TcxCustomBlobEdit)
CX_EDIT_REPOSITORY_ITEM_IMPL(TcxEditRepositoryBlobItem, TcxBlobEditProperties)

// ---- unit routines ---------------------------------------------------------------------------------------

namespace cxBlobEdit {

namespace {
// A function-local static holding the shared icon list. BlobImages creates it on first use and
// Finalize resets it.
std::unique_ptr<TImageList>& ImageList()
{
    static std::unique_ptr<TImageList> list;
    return list;
}

// 18 by 16 icons, empty and filled for blob, memo, picture and OLE values:
// '.' shows the background, the letters are colours.
const char* const IconArt[4][16] = {
    {// blob: a sheet of binary digits
     "..................", "...##########.....", "...#wwwwwwww##....", "...#wwwwwwww#w#...", "...#w1w0w1w####...",
     "...#wwwwwwwwww#...", "...#w0w1w1w0ww#...", "...#wwwwwwwwww#...", "...#w1w1w0w1ww#...", "...#wwwwwwwwww#...",
     "...#w0w0w1w0ww#...", "...#wwwwwwwwww#...", "...#wwwwwwwwww#...", "...############...", "..................",
     ".................."},
    {// memo: a sheet of lines
     "..................", "...##########.....", "...#wwwwwwww##....", "...#wwwwwwww#w#...", "...#w######w####..",
     "...#wwwwwwwwww#...", "...#w########w#...", "...#wwwwwwwwww#...", "...#w#######ww#...", "...#wwwwwwwwww#...",
     "...#w########w#...", "...#wwwwwwwwww#...", "...#wwwwwwwwww#...", "...############...", "..................",
     ".................."},
    {// picture: a framed landscape
     "..................", ".################.", ".#cccccccccccccc#.", ".#cccccccccyycc#.", ".#ccccccccyyyyc#.",
     ".#cccccccccyycc#.", ".#cccgcccccccc#..", ".#ccgggcccccccc#.", ".#cgggggccgcccc#.", ".#gggggggggggcc#.",
     ".#gggggggggggggg#.", ".#gggggggggggggg#.", ".################.", "..................", "..................",
     ".................."},
    {// OLE: a window with a gear-like mark
     "..................", ".################.", ".#bbbbbbbbbbbbbb#.", ".################.", ".#wwwwwwwwwwwwww#.",
     ".#wwwwwrrrrwwwww#.", ".#wwwwrwwwwrwwww#.", ".#wwwrwwwwwwrwww#.", ".#wwwrwwwwwwrwww#.", ".#wwwwrwwwwrwwww#.",
     ".#wwwwwrrrrwwwww#.", ".#wwwwwwwwwwwwww#.", ".################.", "..................", "..................",
     ".................."},
};

// An empty icon keeps its outline and background, but draws 'w' white and every other letter
// silver. A filled icon uses the colours below.
TColor IconColour(char c, bool AFilled)
{
    if (!AFilled && c != '.' && c != '#') return c == 'w' ? clWhite : clSilver;
    switch (c) {
    case '#': return clBlack;
    case 'w': return clWhite;
    case '0':
    case '1': return clNavy;
    case 'c': return clAqua;
    case 'y': return clYellow;
    case 'g': return clGreen;
    case 'b': return clNavy;
    case 'r': return clRed;
    default: return clGray;   // the see-through colour
    }
}
}  // namespace

// Builds the list on first use: for each of the four art sets, an empty bitmap and then a filled
// one. Art k therefore has its empty icon at 2k and its filled one at 2k + 1, matching IconIndex.
TCustomImageList* BlobImages()
{
    auto& list = ImageList();
    if (!list) {
        list = std::make_unique<TImageList>(BlobIconWidth, BlobIconHeight);
        for (const auto& art : IconArt)
            for (bool filled : {false, true}) {
                TBitmap b(BlobIconWidth, BlobIconHeight);
                for (int y = 0; y < BlobIconHeight; ++y)
                    for (int x = 0; x < BlobIconWidth; ++x) {
                        // Rows shorter than the icon width are padded with background.
                        char c = x < int(std::strlen(art[y])) ? art[y][x] : '.';
                        b.Canvas()->SetPixels(x, y, IconColour(c, filled));
                    }
                // Gray pixels become transparent through the mask.
                list->AddMasked(&b, clGray);
            }
    }
    return list.get();
}

// The low 7 bits pick a table entry: 0 and 1 give blob, 2 picture, 3 memo, 4 OLE, and 5 or more
// blob. For example, 0x83 masks to 3, which is memo.
TcxBlobEditKind BlobKindOfProviderKind(int AKind)
{
    static const TcxBlobEditKind table[5] = {bekBlob, bekBlob, bekPict, bekMemo, bekOle};
    const int k = AKind & 0x7F;
    return k < 5 ? table[k] : bekBlob;
}

// The base is 2 for memo, 4 for picture, 6 for OLE, and 0 otherwise, including bekAuto. One is
// added when a value is present, so a memo with text gives 3.
int IconIndex(TcxBlobEditKind AKind, const Variant& AValue)
{
    int base;
    switch (AKind) {
    case bekMemo: base = 2; break;
    case bekPict: base = 4; break;
    case bekOle: base = 6; break;
    default: base = 0; break;
    }
    return base + (HasValue(AValue) ? 1 : 0);
}

std::string GetBlobDisplayText(const Variant& AValue, TcxCustomBlobEditProperties* AProperties, bool AFullText)
{
    const TcxBlobEditKind kind = AProperties->BlobEditKind();
    const bool isString = VarIsStr(AValue);
    // The full text of a memo string ignores the paint style.
    if (AFullText && kind == bekMemo && isString) return VarToStr(AValue);
    switch (AProperties->BlobPaintStyle()) {
    case bpsDefault:
        // The default style shows a caption for memo and picture kinds, chosen by whether the
        // value is Null. Other kinds show nothing.
        if (kind == bekMemo) return GetResourceString(AValue.IsNull() ? &cxSBlobMemoEmpty : &cxSBlobMemo);
        if (kind == bekPict) return GetResourceString(AValue.IsNull() ? &cxSBlobPictureEmpty : &cxSBlobPicture);
        return std::string();
    case bpsText: {
        // The text style shows memo strings only.
        if (kind != bekMemo || !isString) return std::string();
        // At most 80 characters (not bytes) from the first visible one, control characters as blanks.
        std::string s = Copy(TrimLeft(VarToStr(AValue)), 1, 80);
        // Bytes below 32 are replaced one at a time. The bytes of multi-byte UTF-8 characters are
        // all 128 or more and are left as they are.
        for (char& c : s)
            if (uint8_t(c) < 32) c = ' ';
        return s;
    }
    default: return std::string();
    }
}

// cxImage is initialised first. Then the repository item is registered, then the properties class
// with its description unless it is already registered, and then the field types that get this
// editor.
void Initialize()
{
    cxImage::Initialize();
    cxEditRepositoryItems::RegisterItemClasses({TcxEditRepositoryBlobItem::StaticClass()});
    TcxRegisteredClasses* r = cxEdit::GetRegisteredEditProperties();
    if (r->IndexOfClass(TcxBlobEditProperties::StaticClass()) < 0)
        r->Register(TcxBlobEditProperties::StaticClass(), GetResourceString(&scxSEditRepositoryBlobItem));
    cxEditDBRegisteredRepositoryItems::RegisterFieldTypeItems(
        TcxEditRepositoryBlobItem::StaticClass(),
        {ftBytes, ftVarBytes, ftBlob, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary});
}

// Frees the shared icon list. A later BlobImages call builds it again.
void Finalize() { ImageList().reset(); }

}  // namespace cxBlobEdit

// ---- properties ------------------------------------------------------------------------------------------

TcxCustomBlobEditProperties::TcxCustomBlobEditProperties(TPersistent* AOwner) : TcxCustomPopupEditProperties(AOwner)
{
    // The first graphic class registered with cxImage, or null when there is none.
    FPictureGraphicClass = GetDefaultPictureGraphicClass();
    SetImmediatePopup(true);
    SetPopupMinWidth(160);
    SetPopupMinHeight(140);
    // The first button starts as an ellipsis. SetBlobEditKind switches it to a down arrow for memo
    // and picture kinds.
    if (Buttons()->Count() > 0) Buttons()->Items(0)->SetKind(bkEllipsis);
}

TClass TcxCustomBlobEditProperties::GetEditClass() const { return TcxBlobEdit::StaticClass(); }
TClass TcxCustomBlobEditProperties::GetViewInfoClass() const { return TcxBlobEditViewInfo::StaticClass(); }
TClass TcxCustomBlobEditProperties::GetPopupWindowClass() const { return TcxBlobEditPopupWindow::StaticClass(); }

std::unique_ptr<TcxCustomEditViewData> TcxCustomBlobEditProperties::CreateViewData(TcxCustomEditStyle* AStyle,
                                                                                    bool AIsInplace)
{
    // Properties are cached before the view data is handed out.
    auto d = std::make_unique<TcxBlobEditViewData>(this, AStyle, AIsInplace);
    d->CacheProperties();
    return d;
}

void TcxCustomBlobEditProperties::Assign(TPersistent* Source)
{
    // A source of another class goes only to the base Assign.
    auto* s = dynamic_cast<TcxCustomBlobEditProperties*>(Source);
    if (!s) {
        TcxCustomPopupEditProperties::Assign(Source);
        return;
    }
    // The copies run between BeginUpdate and EndUpdate: EndUpdate(false) when an exception escapes
    // and EndUpdate(true) otherwise. The kind, paint style and graphic class go through their
    // setters, so the button kind and Changed follow. The other fields are copied directly.
    BeginUpdate();
    try {
        TcxCustomPopupEditProperties::Assign(Source);
        FAlwaysSaveData = s->FAlwaysSaveData;
        SetBlobEditKind(s->FBlobEditKind);
        SetBlobPaintStyle(s->FBlobPaintStyle);
        FMemoAutoReplace = s->FMemoAutoReplace;
        FMemoCharCase = s->FMemoCharCase;
        FMemoMaxLength = s->FMemoMaxLength;
        FMemoOEMConvert = s->FMemoOEMConvert;
        FMemoScrollBars = s->FMemoScrollBars;
        FMemoWantReturns = s->FMemoWantReturns;
        FMemoWantTabs = s->FMemoWantTabs;
        FMemoWordWrap = s->FMemoWordWrap;
        FPictureAutoSize = s->FPictureAutoSize;
        FPictureFilter = s->FPictureFilter;
        SetPictureGraphicClass(s->FPictureGraphicClass);
        FPictureTransparency = s->FPictureTransparency;
        FShowExPopupItems = s->FShowExPopupItems;
        FShowPicturePopup = s->FShowPicturePopup;
        OnAssignPicture = s->OnAssignPicture;
    } catch (...) {
        EndUpdate(false);
        throw;
    }
    EndUpdate(true);
}

void TcxCustomBlobEditProperties::DefineProperties(TFiler* Filer)
{
    TcxCustomPopupEditProperties::DefineProperties(Filer);
    // The flag is written as true only when the graphic class is null, as the last argument
    // decides. Loading it then clears the class instead of keeping the default set by the
    // constructor.
    Filer->DefineProperty(
        "IsPictureGraphicClassNameEmpty",
        [this](TReader* r) {
            if (r->ReadBoolean()) SetPictureGraphicClass(nullptr);
        },
        [](TWriter* w) { w->WriteBoolean(true); }, FPictureGraphicClass == nullptr);
}

std::string TcxCustomBlobEditProperties::GetDisplayText(const Variant& AEditValue, bool AFullText)
{
    // Null shows nothing for every kind. A memo defers to GetBlobDisplayText, and the other kinds
    // give a fixed caption.
    if (AEditValue.IsNull()) return std::string();
    switch (FBlobEditKind) {
    case bekMemo: return cxBlobEdit::GetBlobDisplayText(AEditValue, this, AFullText);
    case bekPict: return GetResourceString(&cxSBlobPicture);
    case bekOle: return "OLE";
    case bekBlob: return "BLOB";
    default: return std::string();
    }
}

// Non-zero only when the properties have at least one button.
uint16_t TcxCustomBlobEditProperties::GetSupportedOperations() { return Buttons()->Count() > 0 ? 16 : 0; }

unsigned TcxCustomBlobEditProperties::UsesDisplayFormatting(bool)
{
    // The kind is resolved first, so bekAuto counts as the provider's kind. A memo uses display
    // formatting only when there is no provider or the provider's field is not a blob.
    ResolveBlobEditKind();
    IcxEditDefaultValuesProvider* p = DefaultValuesProvider();
    return FBlobEditKind == bekMemo && (!p || !p->IsBlob()) ? 1 : 0;
}

TGraphicClass TcxCustomBlobEditProperties::GetDefaultPictureGraphicClass() const
{
    const auto& l = cxImage::GraphicClassList();
    // Null when no graphic class is registered.
    return l.empty() ? nullptr : l.front();
}

void TcxCustomBlobEditProperties::ResolveBlobEditKind()
{
    // Only bekAuto is resolved, and only once, since the setter replaces it with a fixed kind.
    if (FBlobEditKind != bekAuto) return;
    IcxEditDefaultValuesProvider* p = DefaultValuesProvider();
    const bool locked = IsChangeLocked();
    // The kind is set while changes are locked, and the previous lock state is put back
    // afterwards.
    SetChangedLocked(true);
    SetBlobEditKind(p ? cxBlobEdit::BlobKindOfProviderKind(p->DefaultBlobKind()) : bekBlob);
    SetChangedLocked(locked);
}

TGraphicClass TcxCustomBlobEditProperties::GetPictureGraphicClass(bool AIsPasting) const
{
    // Pasting with no class set falls back to TBitmap.
    if (!FPictureGraphicClass && AIsPasting) return TBitmap::StaticClass();
    return FPictureGraphicClass;
}

void TcxCustomBlobEditProperties::SetBlobEditKind(TcxBlobEditKind Value)
{
    // An unchanged kind returns early, so neither the button nor Changed is touched.
    if (FBlobEditKind == Value) return;
    FBlobEditKind = Value;
    if (Buttons()->Count() > 0)
        Buttons()->Items(0)->SetKind(Value == bekMemo || Value == bekPict ? bkDown : bkEllipsis);
    Changed();
}

void TcxCustomBlobEditProperties::SetBlobPaintStyle(TcxBlobPaintStyle Value)
{
    if (FBlobPaintStyle == Value) return;
    FBlobPaintStyle = Value;
    Changed();
}

void TcxCustomBlobEditProperties::SetPictureGraphicClass(TGraphicClass Value)
{
    if (FPictureGraphicClass == Value) return;
    FPictureGraphicClass = Value;
    Changed();
}

std::string TcxCustomBlobEditProperties::PictureGraphicClassName() const
{
    // A null class gives an empty name.
    return FPictureGraphicClass ? FPictureGraphicClass->Name : std::string();
}

void TcxCustomBlobEditProperties::SetPictureGraphicClassName(const std::string& Value)
{
    // An empty name clears the class. An unknown name leaves the current class unchanged.
    if (Value.empty()) {
        SetPictureGraphicClass(nullptr);
        return;
    }
    if (TGraphicClass c = cxImage::FindGraphicClass(Value)) SetPictureGraphicClass(c);
}

// ---- the popup editors and window ------------------------------------------------------------------------

void TcxPopupMemo::KeyDown(WORD& Key, TShiftState Shift)
{
    // The blob edit sees the key first. Enter closes the popup only when the memo does not want
    // returns. A key it handles comes back as 0, so the memo skips it.
    if (BlobEdit) BlobEdit->PopupEditorKeyDown(Key, Shift, !Properties()->WantReturns());
    if (Key != 0) TcxMemo::KeyDown(Key, Shift);
}

void TcxPopupImage::KeyDown(WORD& Key, TShiftState Shift)
{
    // In the picture popup, Enter always closes.
    if (BlobEdit) BlobEdit->PopupEditorKeyDown(Key, Shift, true);
    if (Key != 0) TcxImage::KeyDown(Key, Shift);
}

void TcxBlobEditPopupWindow::ForwardChar(char32_t ACh)
{
    auto* edit = dynamic_cast<TcxCustomBlobEdit*>(Edit());
    TcxPopupMemo* memo = edit ? edit->PopupMemo() : nullptr;
    // With auto replace on and the memo writable, a typed character replaces the whole memo text
    // instead of being forwarded.
    if (memo && !memo->Properties()->ReadOnly() && edit->Properties()->MemoAutoReplace()) {
        std::u16string u;
        // Code points above U+FFFF become a surrogate pair: U+1F600 gives D83D, then DE00.
        if (ACh < 0x10000) {
            u.push_back(char16_t(ACh));
        } else {
            u.push_back(char16_t(0xD800 + ((ACh - 0x10000) >> 10)));
            u.push_back(char16_t(0xDC00 + ((ACh - 0x10000) & 0x3FF)));
        }
        memo->SetInnerDisplayValue(Variant(Utf16ToUtf8(u)));
        // The caret goes after the first character.
        memo->SetSelStart(1);
        memo->SetModifiedAfterEnter(true);
        return;
    }
    TcxPopupEditPopupWindow::ForwardChar(ACh);
}

// ---- view info -------------------------------------------------------------------------------------------

void TcxBlobEditViewInfo::Assign(TObject* Source)
{
    TcxCustomTextEditViewInfo::Assign(Source);
    // The icon fields are copied only from another blob view info.
    if (auto* s = dynamic_cast<TcxBlobEditViewInfo*>(Source)) {
        IconRect = s->IconRect;
        IconIndex = s->IconIndex;
    }
}

void TcxBlobEditViewInfo::OffsetBounds(int DX, int DY)
{
    TcxCustomTextEditViewInfo::OffsetBounds(DX, DY);
    OffsetRect(IconRect, DX, DY);
}

void TcxBlobEditViewInfo::Paint(TcxCanvas* ACanvas)
{
    // Nothing is drawn when the outer rect is clipped out.
    if (!ACanvas->RectVisible(OuterRect)) return;
    // PrepareDrawValue sets IconIndex to -1 for the non-icon styles, so this branch draws text.
    if (IconIndex == -1 && !Text.empty()) {
        cxEditUtils::DrawEditButtons(ACanvas, this, true, 2);
        ACanvas->Brush()->SetStyle(bsClear);
        ACanvas->SetFont(Font);
        TRect r = TextRect;
        // Disabled text is drawn first in the highlight colour, one pixel down and right, and then
        // in the text colour on top.
        if (!Enabled) {
            ACanvas->Font()->SetColor(clBtnHighlight);
            TRect shadow = r;
            OffsetRect(shadow, 1, 1);
            cxEditTextUtils::DrawEditText(ACanvas->Canvas(), Text, shadow, 0, 0, 0, 0xA10);
        }
        ACanvas->Font()->SetColor(TextColor);
        cxEditTextUtils::DrawEditText(ACanvas->Canvas(), Text, r, 0, 0, 0, 0xA10);
        ACanvas->Brush()->SetStyle(bsSolid);
    } else {
        // The icon is clipped to where IconRect meets ContentRect, so a content rect smaller than
        // 18 by 16 cuts into it.
        if (IconIndex >= 0) {
            TRect clip;
            IntersectRect(clip, IconRect, ContentRect);
            ACanvas->SaveClipRegion();
            ACanvas->IntersectClipRect(clip);
            TCustomImageList* images = cxBlobEdit::BlobImages();
            if (Transparent) {
                images->Draw(ACanvas->Canvas(), IconRect.Left, IconRect.Top, IconIndex, Enabled);
            } else {
                // When opaque, the icon rect is filled with the background first. The clip is
                // excluded afterwards so that later painting leaves the icon alone.
                ACanvas->FillRect(IconRect, BackgroundColor());
                images->Draw(ACanvas->Canvas(), IconRect.Left, IconRect.Top, IconIndex, Enabled);
            }
            ACanvas->RestoreClipRegion();
            if (!Transparent) ACanvas->ExcludeClipRect(clip);
        }
        cxEditUtils::DrawEditButtons(ACanvas, this, true, 2);
    }
    // The focus rectangle, inset by one pixel, is drawn only for a focused, non-inplace edit whose
    // popup is closed.
    if (Focused && !IsInplace && !PopupOpen) {
        TRect r = ContentRect;
        InflateRect(r, -1, -1);
        ACanvas->Font()->SetColor(clWhite);
        ACanvas->Brush()->SetColor(clBlack);
        ACanvas->DrawFocusRect(r);
    }
}

// ---- view data -------------------------------------------------------------------------------------------

void TcxBlobEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, int AButton,
                                    TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent)
{
    TcxCustomDropDownEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    auto* vi = dynamic_cast<TcxBlobEditViewInfo*>(AViewInfo);
    if (!vi) return;
    const TRect& c = vi->ContentRect;
    // Centres the icon. With a content rect 40 wide at Left 10, Left = 10 + (40 - 18) / 2 = 21.
    vi->IconRect.Left = c.Left + ((c.Right - c.Left) - BlobIconWidth) / 2;
    vi->IconRect.Top = c.Top + ((c.Bottom - c.Top) - BlobIconHeight) / 2;
    vi->IconRect.Right = vi->IconRect.Left + BlobIconWidth;
    vi->IconRect.Bottom = vi->IconRect.Top + BlobIconHeight;
    // Edit is set by InitializeViewData. Without it, no text or icon index is prepared here.
    if (Edit) PrepareDrawValue(ACanvas, Edit->EditValue(), AViewInfo);
}

void TcxBlobEditViewData::PrepareDrawValue(TcxCanvas*, const Variant& AEditValue, TcxCustomEditViewInfo* AViewInfo)
{
    auto* vi = dynamic_cast<TcxBlobEditViewInfo*>(AViewInfo);
    if (!vi) return;
    TcxCustomBlobEditProperties* p = BlobProperties();
    // bekAuto is resolved before choosing between the icon and the text.
    p->ResolveBlobEditKind();
    if (p->BlobPaintStyle() == bpsIcon) {
        vi->Text.clear();
        vi->IconIndex = cxBlobEdit::IconIndex(p->BlobEditKind(), AEditValue);
    } else {
        vi->Text = cxBlobEdit::GetBlobDisplayText(AEditValue, p, false);
        vi->IconIndex = -1;
    }
}

TSize TcxBlobEditViewData::InternalGetEditContentSize(TcxCanvas* ACanvas, const Variant& AEditValue,
                                                      const TcxEditSizeProperties& AEditSizeProperties)
{
    TcxCustomBlobEditProperties* p = BlobProperties();
    p->ResolveBlobEditKind();
    // Measures the display text for any style. The icon style then adds the icon width.
    TSize size = TcxCustomDropDownEditViewData::InternalGetEditContentSize(
        ACanvas, Variant(cxBlobEdit::GetBlobDisplayText(AEditValue, p, false)), AEditSizeProperties);
    if (p->BlobPaintStyle() == bpsIcon) size.cx += BlobIconWidth;
    return size;
}

// ---- the edit --------------------------------------------------------------------------------------------

TcxCustomBlobEdit::TcxCustomBlobEdit(TComponent* AOwner, bool AIsInplace) : TcxCustomPopupEdit(AOwner, AIsInplace)
{
    InitializeEdit();
    TControlStyle cs = ControlStyle();
    cs.Exclude(csSetCaption);
    SetControlStyle(cs);
    SetTabStop(true);
    // The inner text edit is hidden, since the view info paints the icon or text itself.
    if (InnerEdit()) InnerEdit()->SetVisible(false);
    ShortRefreshContainer(false);
}

TcxCustomBlobEdit::~TcxCustomBlobEdit()
{
    // The popup control is detached from the properties before the owned editor and buttons are
    // freed.
    if (Properties() && Properties()->PopupControl()) Properties()->SetPopupControl(nullptr);
    FOKButton.reset();
    FCancelButton.reset();
    FPopupEditor.reset();
}

void TcxCustomBlobEdit::InitializeViewData(TcxCustomEditViewData* AViewData)
{
    TcxCustomPopupEdit::InitializeViewData(AViewData);
    // Gives the view data this edit, so Calculate can read the edit value.
    if (auto* d = dynamic_cast<TcxBlobEditViewData*>(AViewData)) d->Edit = this;
}

void TcxCustomBlobEdit::PropertiesChanged(TObject* Sender)
{
    if (IsContainerDestroying()) return;
    TcxCustomPopupEdit::PropertiesChanged(Sender);
    ShortRefreshContainer(false);
    // An open picture popup takes on the new graphic class.
    if (HasPopupWindow())
        if (TcxPopupImage* image = PopupImage())
            image->Properties()->SetGraphicClass(Properties()->GetPictureGraphicClass(false));
}

void TcxCustomBlobEdit::SynchronizeDisplayValue() { ShortRefreshContainer(false); }

std::string TcxCustomBlobEdit::GetTextForLookup()
{
    // At design time, the raw edit value is the text for any kind.
    if (IsDesigning()) return VarToStr(EditValue());
    if (Properties()->BlobEditKind() == bekMemo) {
        // While the memo popup is open, its unsaved text is used.
        if (HasPopupWindow() && PopupMemo()) return MemoText(PopupMemo());
        if (VarIsStr(EditValue())) return VarToStr(EditValue());
    }
    return std::string();
}

bool TcxCustomBlobEdit::SetTextForLookup(const std::string& AText)
{
    if (IsDesigning()) {
        SetEditValue(Variant(AText));
        return true;
    }
    if (Properties()->BlobEditKind() != bekMemo) return false;
    // An open memo takes the text. Otherwise the text goes straight into the edit value.
    if (HasPopupWindow() && PopupMemo())
        PopupMemo()->SetTextForLookup(AText);
    else
        SetEditValue(Variant(AText));
    return true;
}

void TcxCustomBlobEdit::SetEditingText(const std::string& AText)
{
    // Only memo kinds accept editing text.
    if (Properties()->BlobEditKind() != bekMemo) return;
    if (HasPopupWindow() && PopupMemo())
        PopupMemo()->SetTextForLookup(AText);
    else
        SetTextForLookup(AText);
}

// The popup editor may edit only when the blob edit can be modified.
void TcxCustomBlobEdit::PopupEditorEditing(TObject*, bool& CanEdit) { CanEdit = CanModify(); }

void TcxCustomBlobEdit::EnableOK(TObject*)
{
    if (!FOKButton) return;
    FOKButton->SetEnabled(true);
    // The OK button becomes the default as soon as it is enabled.
    FOKButton->SetDefault(FOKButton->Enabled());
}

// A popup opens only after InitPopupControls has built an editor, which it does for memo and
// picture kinds only.
bool TcxCustomBlobEdit::CanDropDown() { return FPopupEditor != nullptr; }

void TcxCustomBlobEdit::DoInitPopup()
{
    // The controls are built before the base class opens the popup.
    InitPopupControls();
    TcxCustomPopupEdit::DoInitPopup();
}

void TcxCustomBlobEdit::InitPopupControls()
{
    TcxCustomBlobEditProperties* p = Properties();
    p->ResolveBlobEditKind();
    const TcxBlobEditKind kind = p->BlobEditKind();
    // Other kinds get no popup editor, window or buttons.
    if (kind != bekMemo && kind != bekPict) return;
    TcxCustomEditPopupWindow* window = EnsurePopupWindow();
    auto editing = [this](TObject* s, bool& can) { PopupEditorEditing(s, can); };
    if (kind == bekMemo) {
        // An editor of the other kind is freed and replaced by a new memo. An existing memo is
        // reused.
        if (!PopupMemo()) {
            FPopupEditor.reset();
            auto memo = std::make_unique<TcxPopupMemo>(nullptr);
            memo->OnEditing = editing;
            FPopupEditor = std::move(memo);
        }
        TcxPopupMemo* memo = PopupMemo();
        memo->SetParent(window);
        memo->BlobEdit = this;
        memo->EditStyle()->SetEditBorderStyle(ebsNone);
        TcxCustomMemoProperties* mp = memo->Properties();
        mp->SetCharCase(p->MemoCharCase());
        mp->SetMaxLength(p->MemoMaxLength());
        mp->SetOEMConvert(p->MemoOEMConvert());
        mp->SetScrollBars(p->MemoScrollBars());
        mp->SetWantReturns(p->MemoWantReturns());
        mp->SetWantTabs(p->MemoWantTabs());
        mp->SetWordWrap(p->MemoWordWrap());
        mp->SetReadOnly(p->ReadOnly());
        p->SetPopupSysPanelStyle(true);
        p->SetPopupAutoSize(false);
        p->SetPopupControl(memo);
        // The memo starts from the current edit value. Settings are copied from the properties on
        // every open.
        memo->SetEditValue(EditValue());
        memo->EditStyle()->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
        memo->EditStyle()->Font()->Assign(EditStyle()->Font());
        memo->EditStyle()->SetColor(EditStyle()->Color());
        // Any change in the memo enables the OK button.
        mp->OnChange = [this](TObject* s) { EnableOK(s); };
    } else {
        if (!PopupImage()) {
            FPopupEditor.reset();
            auto image = std::make_unique<TcxPopupImage>(nullptr);
            image->OnEditing = editing;
            FPopupEditor = std::move(image);
        }
        TcxPopupImage* image = PopupImage();
        image->SetParent(window);
        image->BlobEdit = this;
        image->EditStyle()->SetEditBorderStyle(ebsNone);
        TcxCustomImageProperties* ip = image->Properties();
        ip->SetShowFocusRect(false);
        ip->SetStretch(true);
        ip->SetCustomFilter(p->PictureFilter());
        ip->SetGraphicTransparency(p->PictureTransparency());
        // Without the picture popup, the menu is emptied. Without the extra items, the menu keeps
        // only those of its current items that are among cut, copy, paste, delete and custom.
        if (!p->ShowPicturePopup())
            ip->PopupMenuLayout()->SetMenuItems(TcxPopupMenuItems{});
        else if (!p->ShowExPopupItems())
            ip->PopupMenuLayout()->SetMenuItems(TcxPopupMenuItems{pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiCustom} *
                                                ip->PopupMenuLayout()->MenuItems());
        ip->SetReadOnly(p->ReadOnly());
        ip->SetGraphicClass(p->GetPictureGraphicClass(false));
        p->SetPopupControl(image);
        p->SetPopupSysPanelStyle(true);
        // Through the edit value, so that bytes no decoder takes are kept
        // and reported there instead of becoming an empty picture.
        image->SetEditValue(EditValue());
        // Loading the value does not count as a change, so OK starts disabled and an untouched
        // popup keeps the old value.
        image->SetModified(false);
        image->EditStyle()->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
        ip->OnChange = [this](TObject* s) { EnableOK(s); };
        p->SetPopupAutoSize(p->PictureAutoSize());
    }

    // The dialog buttons.
    auto makeButton = [&](std::unique_ptr<TcxButton>& AButton) {
        if (!AButton) AButton = std::make_unique<TcxButton>(nullptr);
        AButton->SetParent(window);
        AButton->SetUseSystemPaint(false);
        AButton->Font()->Assign(EditStyle()->Font());
        AButton->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
    };
    makeButton(FCancelButton);
    // A read-only popup gets a close caption and no OK button.
    FCancelButton->SetCaption(GetResourceString(p->ReadOnly() ? &cxSBlobButtonClose : &cxSBlobButtonCancel));
    FCancelButton->SetCancel(true);
    FCancelButton->SetModalResult(mrCancel);
    TcxCanvas* canvas = Canvas();
    canvas->SetFont(EditStyle()->Font());
    // The button height is the text height scaled by 20/13, so 13 pixels of text give 20.
    const int H = MulDiv(canvas->TextHeight("Wg"), 20, 13);
    // The width fits the caption plus two zeros of margin. When OK exists, the wider of the two
    // captions sets it.
    int W = canvas->TextWidth(FCancelButton->Caption() + "00");
    if (!p->ReadOnly()) {
        makeButton(FOKButton);
        FOKButton->SetCaption(GetResourceString(&cxSBlobButtonOK));
        FOKButton->SetEnabled(FPopupEditor->Modified());
        FOKButton->SetModalResult(mrOk);
        W = std::max(W, canvas->TextWidth(FOKButton->Caption() + "00"));
        FOKButton->SetBounds(0, 0, W, H);
    } else {
        FOKButton.reset();
    }
    FCancelButton->SetBounds(FCancelButton->Left(), FCancelButton->Top(), W, H);
    FButtonWidth = W;
    FButtonHeight = H;
    // The system panel is a third taller than the buttons: H = 20 gives 26.
    window->EditViewInfo()->MinSysPanelHeight = H + H / 3;
    // The minimum width is the buttons with gaps of H/3, plus a scroll bar and H/2. For example, W
    // = 60 and H = 20 with OK give (6 + 60) * 2 + scroll bar + 10.
    p->SetPopupMinWidth((FOKButton ? (H / 3 + W) * 2 : H / 3 + W) + GetSystemMetrics(SM_CXVSCROLL) + H / 2);
}

void TcxCustomBlobEdit::FreePopupControls()
{
    // The popup control is cleared only when it is this edit's editor.
    if (Properties()->PopupControl() == FPopupEditor.get()) Properties()->SetPopupControl(nullptr);
    FOKButton.reset();
    FCancelButton.reset();
    FPopupEditor.reset();
}

TWinControl* TcxCustomBlobEdit::GetPopupFocusedControl()
{
    // Focus goes to the popup editor whenever one exists.
    return FPopupEditor ? FPopupEditor.get() : TcxCustomPopupEdit::GetPopupFocusedControl();
}

void TcxCustomBlobEdit::GetPopupWindowClientPreferredSize(TSize& ASize)
{
    // An auto-sized picture popup fits the picture plus 4 pixels on each axis.
    if (Properties()->BlobEditKind() == bekPict && Properties()->PictureAutoSize() && PopupImage()) {
        ASize = TSize{PopupImage()->Picture()->Width() + 4, PopupImage()->Picture()->Height() + 4};
        return;
    }
    TcxCustomPopupEdit::GetPopupWindowClientPreferredSize(ASize);
}

void TcxCustomBlobEdit::UpdatePopupWindow()
{
    // Without buttons, the base layout is used as it is.
    if (!FCancelButton) {
        TcxCustomPopupEdit::UpdatePopupWindow();
        return;
    }
    // The popup's own close button is turned off, as Cancel takes its place.
    EditStyle()->SetPopupCloseButton(false);
    TcxCustomPopupEdit::UpdatePopupWindow();
    TcxCustomEditPopupWindow* window = PopupWindow();
    if (!window) return;
    const int H = FButtonHeight, W = FButtonWidth;
    const TcxPopupWindowLayout& layout = window->EditViewInfo()->Layout;
    const int corner = layout.SizeGripCorner;
    const TRect& G = layout.SizeGripRect;
    const int minPanel = window->EditViewInfo()->MinSysPanelHeight;
    // A is the Cancel button's distance from the window's right edge: its width plus H/6, plus the
    // grip width for grip corners 1 and 3, or another H/6 for the others.
    const int A = W + H / 6 + (corner == 1 || corner == 3 ? G.Right - G.Left : H / 6);
    int top;
    TAnchors anchors;
    // For corners 0 and 1 the buttons sit near the grip's top and are anchored top right.
    // Otherwise they sit near its bottom and are anchored bottom right. In both cases they are
    // centred within the minimum panel height.
    if (corner == 0 || corner == 1) {
        top = G.Top + (minPanel - H) / 2 - 2;
        anchors = TAnchors{akTop, akRight};
    } else {
        top = G.Bottom - H - (minPanel - H) / 2 + 2;
        anchors = TAnchors{akRight, akBottom};
    }
    FCancelButton->SetBounds(window->Width() - A, top, W, H);
    FCancelButton->SetAnchors(anchors);
    if (FOKButton) {
        // OK sits to the left of Cancel with an H/3 gap.
        FOKButton->SetBounds(FCancelButton->Left() - H / 3 - W, FCancelButton->Top(), W, H);
        FOKButton->SetAnchors(anchors);
    }
}

// Returns 0 for keys the editor keeps, 1 to close and save, and 2 to close and discard. F4 without
// Alt, Escape, and Alt with Up or Down all close, but they save only with AlwaysSaveData, and
// Escape never saves. Enter saves when it may close the popup, or with Ctrl.
int TcxCustomBlobEdit::PopupEditorKeyResult(WORD AKey, TShiftState AShift, bool AEnterCloses)
{
    const bool keep = Properties()->AlwaysSaveData();
    const bool alt = AShift.Contains(ssAlt);
    if ((AKey == VK_F4 && !alt) || AKey == VK_ESCAPE || ((AKey == VK_UP || AKey == VK_DOWN) && alt))
        return keep && AKey != VK_ESCAPE ? 1 : 2;
    if (AKey == VK_RETURN && (AEnterCloses || AShift.Contains(ssCtrl))) return 1;
    return 0;
}

void TcxCustomBlobEdit::PopupEditorKeyDown(WORD& Key, TShiftState Shift, bool AEnterCloses)
{
    const int result = PopupEditorKeyResult(Key, Shift, AEnterCloses);
    // A handled key is zeroed, so the popup editor does not process it.
    if (result != 0) Key = 0;
    if (TcxCustomEditPopupWindow* window = PopupWindow()) {
        // The result becomes the window's modal result, which PopupWindowClosed compares with mrOk
        // and mrCancel.
        window->SetModalResult(result);
        if (result != 0) window->ClosePopup(true);
    }
}

void TcxCustomBlobEdit::PopupWindowClosed(TObject* Sender)
{
    // Change events stay locked through the whole close and are unlocked on both exits. The popup
    // controls are freed even when an exception escapes.
    LockChangeEvents(true);
    try {
        TcxCustomPopupEdit::PopupWindowClosed(Sender);
        TcxCustomEditPopupWindow* window = PopupWindow();
        const int result = window ? window->ModalResult() : 0;
        // OK keeps the value and Cancel drops it. Any other result keeps it only with
        // AlwaysSaveData.
        const bool keep = result == mrOk || (result != mrCancel && Properties()->AlwaysSaveData());
        // Only a changed value is taken: an untouched popup leaves the value
        // as it was, whatever closed it.
        if (FPopupEditor && FPopupEditor->Modified() && keep && DoEditing()) {
            Variant value;
            // A memo's value is its text, not its joined lines.
            if (TcxPopupMemo* memo = PopupMemo())
                value = Variant(MemoText(memo));
            else
                value = FPopupEditor->EditValue();
            // The value is applied as a user change, which sets modified-after-enter.
            UserChange([&] { ChangeEditValue(value); });
            SetModifiedAfterEnter(true);
            if (TcxPopupImage* image = PopupImage()) {
                if (Properties()->OnAssignPicture) Properties()->OnAssignPicture(this, image->Picture());
                // For pictures, OnAssignPicture runs first. DoEditing then runs with Modified
                // cleared, and the earlier modified state is restored afterwards, even on
                // exception.
                PushModifiedState();
                SetModified(false);
                try {
                    DoEditing();
                } catch (...) {
                    PopModifiedState();
                    throw;
                }
                PopModifiedState();
            }
            // The value is posted only with ImmediatePost, when posting is allowed and validation
            // passes.
            if (Properties()->ImmediatePost() && CanPostEditValue() && ValidateEdit(true)) PostEditValue();
        }
        // The popup controls are rebuilt on every open, so they are freed on every close.
        FreePopupControls();
        ShortRefreshContainer(false);
    } catch (...) {
        FreePopupControls();
        LockChangeEvents(false);
        throw;
    }
    LockChangeEvents(false);
}

void TcxCustomBlobEdit::ColorChanged()
{
    TcxCustomPopupEdit::ColorChanged();
    if (IsContainerDestroying() || !HasPopupWindow()) return;
    // An open memo follows the edit's colour.
    if (TcxPopupMemo* memo = PopupMemo()) memo->EditStyle()->SetColor(EditStyle()->Color());
}

void TcxCustomBlobEdit::FontChanged()
{
    TcxCustomPopupEdit::FontChanged();
    if (IsContainerDestroying() || !HasPopupWindow()) return;
    if (TcxPopupMemo* memo = PopupMemo()) memo->EditStyle()->Font()->Assign(EditStyle()->Font());
    // An open memo and the buttons follow the edit's font.
    for (TcxButton* b : {FOKButton.get(), FCancelButton.get()})
        if (b) b->Font()->Assign(EditStyle()->Font());
}
