// The image editor, its properties, view data and view info, and the picture
// routines the blob edit shares.
#include "cxImage.h"

#include "cxEditDBRegisteredRepositoryItems.h"
#include "cxEditUtils.h"

#include "ComponentStreams.h"
#include "Dialogs.h"
#include "ImgList.h"
#include "Jpeg.h"
#include "Menus.h"
#include "Metafile.h"
#include "SysUtils.h"
#include "TextUtils.h"
#include "TypInfo.h"

#include <cmath>
#include <cstring>

using cxClasses::GetResourceString;

// Names the three transparency values for streaming, in the enum's order.
QZ_ENUM_TYPEINFO(TcxImageTransparency, "gtDefault", "gtOpaque", "gtTransparent")

namespace {
const TcxResourceStringRec scxSEditRepositoryImageItem = {"scxSEditRepositoryImageItem",
                                                          "Image|Represents an image editor"};
const TcxResourceStringRec cxSMenuItemCaptionCut = {"cxSMenuItemCaptionCut", "剪切(&T)"};
const TcxResourceStringRec cxSMenuItemCaptionCopy = {"cxSMenuItemCaptionCopy", "复制(&C)"};
const TcxResourceStringRec cxSMenuItemCaptionPaste = {"cxSMenuItemCaptionPaste", "粘贴(&P)"};
const TcxResourceStringRec cxSMenuItemCaptionDelete = {"cxSMenuItemCaptionDelete", "删除(&D)"};
const TcxResourceStringRec cxSMenuItemCaptionLoad = {"cxSMenuItemCaptionLoad", "载入(&L)..."};
const TcxResourceStringRec cxSMenuItemCaptionSave = {"cxSMenuItemCaptionSave", "另存为(&A)..."};

// Sets a flag for a scope.
struct TFlagScope {
    bool& Flag;
    bool Old;
    // Saves the old value at construction and restores it on destruction, including when an
    // exception leaves the scope. The dialogs use this so FDialogOpen drops back however Execute
    // ends.
    TFlagScope(bool& AFlag, bool AValue) : Flag(AFlag), Old(AFlag) { Flag = AValue; }
    ~TFlagScope() { Flag = Old; }
};

// The menu's command tags.
enum { tagCut, tagCopy, tagPaste, tagDelete, tagLoad, tagSave, tagCustom };

// Publishes the properties for streaming; the last argument of the Bool and Enum entries is the
// default. GraphicClassName is written only when IsGraphicClassNameStored agrees.
void DefineImagePropertiesProps(std::vector<TPropInfo>& props)
{
    using P = TcxCustomImageProperties;
    props.push_back(PublishString<P>("Caption", &P::Caption, &P::SetCaption));
    props.push_back(PublishBool<P>("Center", &P::Center, &P::SetCenter, true));
    props.push_back(PublishString<P>("CustomFilter", &P::CustomFilter, &P::SetCustomFilter));
    props.push_back(PublishString<P>("GraphicClassName", &P::GraphicClassName, &P::SetGraphicClassName)
                        .StoredBy([](TObject* o) { return static_cast<P*>(o)->IsGraphicClassNameStored(); }));
    props.push_back(PublishEnum<P>("GraphicTransparency", &P::GraphicTransparency, &P::SetGraphicTransparency,
                                   gtDefault));
    props.push_back(PublishBool<P>("ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost, false));
    props.push_back(PublishObject<P>("PopupMenuLayout", &P::PopupMenuLayout, &P::SetPopupMenuLayout));
    props.push_back(PublishBool<P>("ShowFocusRect", &P::ShowFocusRect, &P::SetShowFocusRect, true));
    props.push_back(PublishBool<P>("Stretch", &P::Stretch, &P::SetStretch, false));
}

void DefineImageProps(std::vector<TPropInfo>& props)
{
    using E = TcxCustomImage;
    props.push_back(PublishObject<E>("Properties", &E::Properties, &E::SetProperties));
}

void DefinePopupMenuLayoutProps(std::vector<TPropInfo>& props)
{
    using L = TcxPopupMenuLayout;
    // The glyph is written only when HasCustomMenuItemGlyph says there is one, because its getter
    // creates an empty bitmap on demand.
    props.push_back(PublishString<L>("CustomMenuItemCaption", &L::CustomMenuItemCaption, &L::SetCustomMenuItemCaption));
    props.push_back(PublishObject<L>("CustomMenuItemGlyph", &L::CustomMenuItemGlyph, &L::SetCustomMenuItemGlyph)
                        .StoredBy([](TObject* o) { return static_cast<L*>(o)->HasCustomMenuItemGlyph(); }));
}

// Little-endian 16- and 32-bit words of a byte string.
unsigned Word16(const std::string& s, size_t at)
{
    // The caller must make sure that at + 1 is inside s; Word32 needs four bytes from at.
    return unsigned(uint8_t(s[at])) | unsigned(uint8_t(s[at + 1])) << 8;
}
uint32_t Word32(const std::string& s, size_t at)
{
    return uint32_t(Word16(s, at)) | uint32_t(Word16(s, at + 2)) << 16;
}

bool StartsWith(const std::string& s, const char* prefix, size_t n)
{
    // The size is checked before comparing. The length is passed in because some prefixes contain
    // zero bytes, which a string-length count would stop at.
    return s.size() >= n && std::memcmp(s.data(), prefix, n) == 0;
}
}  // namespace

QZ_CLASS_IMPL(TMemoryStreamReadOnly, TCustomMemoryStream)
QZ_CLASS_IMPL_PROPS(TcxPopupMenuLayout, TPersistent, DefinePopupMenuLayoutProps)
QZ_CLASS_IMPL_PROPS(TcxCustomImageProperties, TcxCustomEditProperties, DefineImagePropertiesProps)
QZ_CLASS_IMPL(TcxImageProperties, TcxCustomImageProperties)
QZ_CLASS_IMPL(TcxImageViewInfo, TcxCustomEditViewInfo)
QZ_CLASS_IMPL(TcxImageViewData, TcxCustomEditViewData)
QZ_CLASS_IMPL(TcxCustomImage, TcxCustomEdit)
QZ_CLASS_IMPL_PROPS(TcxImage, TcxCustomImage, DefineImageProps)
CX_EDIT_REPOSITORY_ITEM_IMPL(TcxEditRepositoryImageItem, TcxImageProperties)

// ---- picture routines ----------------------------------------------------------------------------------

namespace cxImage {

namespace {
std::unique_ptr<std::vector<TGraphicClass>>& ClassList()
{
    // The list is built on first use and freed by Finalize; a later use rebuilds it with the
    // default classes.
    static std::unique_ptr<std::vector<TGraphicClass>> list;
    return list;
}
std::unique_ptr<TImageList>& MenuImageList()
{
    static std::unique_ptr<TImageList> list;
    return list;
}

// The bytes of a value after the header a graphic field may put before them.
std::pair<size_t, size_t> PictureBytes(const std::string& s)
{
    // Skips an 8-byte header only when its first two words match and its last four bytes hold the
    // length of the rest. For example, a 108-byte value whose header says 100 gives {8, 100}; any
    // other value is used whole.
    if (s.size() >= 8 && Word16(s, 0) == 1 && Word16(s, 2) == 0x0100 && Word32(s, 4) == s.size() - 8)
        return {8, s.size() - 8};
    return {0, s.size()};
}

bool IsListed(TGraphicClass AClass)
{
    // Goes through GraphicClassList, so the list is built if it does not exist yet.
    const auto& l = GraphicClassList();
    return std::find(l.begin(), l.end(), AClass) != l.end();
}
}  // namespace

std::vector<TGraphicClass>& GraphicClassList()
{
    // The defaults are the bitmap, icon, metafile and JPEG classes in that order. The bitmap class
    // comes first and so becomes the properties' default graphic class.
    auto& l = ClassList();
    if (!l) {
        l = std::make_unique<std::vector<TGraphicClass>>();
        for (TGraphicClass c : {TBitmap::StaticClass(), TIcon::StaticClass(), TMetafile::StaticClass(),
                                TJPEGImage::StaticClass()})
            l->push_back(c);
    }
    return *l;
}

void AddGraphicClass(TGraphicClass AClass)
{
    // A null class and one already listed are ignored; new classes go at the end.
    if (AClass && !IsListed(AClass)) GraphicClassList().push_back(AClass);
}

TGraphicClass FindGraphicClass(const std::string& AName)
{
    // Compares names case-insensitively and returns the first match, or nullptr if there is none.
    for (TGraphicClass c : GraphicClassList())
        if (SameText(c->Name, AName)) return c;
    return nullptr;
}

TGraphicClass GraphicClassOfBytes(const std::string& ABytes)
{
    TGraphicClass c = nullptr;
    // The signatures are tried in order and the first match decides. The last metafile test needs
    // at least 44 bytes before it reads at offset 40. A match counts only while its class is still
    // in the list; otherwise the result is nullptr.
    if (StartsWith(ABytes, "BM", 2))
        c = TBitmap::StaticClass();
    else if (StartsWith(ABytes, "\xFF\xD8\xFF", 3))
        c = TJPEGImage::StaticClass();
    else if (StartsWith(ABytes, "\0\0\1\0", 4))
        c = TIcon::StaticClass();
    else if (StartsWith(ABytes, "\xD7\xCD\xC6\x9A", 4) || StartsWith(ABytes, "\1\0\x09\0", 4) ||
             StartsWith(ABytes, "\2\0\x09\0", 4) ||
             (ABytes.size() >= 44 && Word32(ABytes, 0) == 1 && ABytes.compare(40, 4, " EMF") == 0))
        c = TMetafile::StaticClass();
    return c && IsListed(c) ? c : nullptr;
}

TRect FitPictureRect(const TRect& R, int AWidth, int AHeight)
{
    const int rw = R.Right - R.Left, rh = R.Bottom - R.Top;
    // A zero or negative size on either side returns R unchanged.
    if (rw <= 0 || rh <= 0 || AWidth <= 0 || AHeight <= 0) return R;
    TRect r = R;
    // Keeps the aspect ratio and anchors the result at R's top-left corner. For R 200 by 100 and a
    // picture 400 by 100, 2 >= 4 fails, so the width stays 200 and the height becomes 200 * 100 /
    // 400 = 50. For a picture 100 by 100, the height stays 100 and the width becomes 100.
    if (double(rw) / rh >= double(AWidth) / AHeight) {
        r.Bottom = R.Top + rh;
        // The product is taken in 64 bits so that large sizes do not overflow before the division.
        r.Right = R.Left + int(int64_t(rh) * AWidth / AHeight);
    } else {
        r.Right = R.Left + rw;
        r.Bottom = R.Top + int(int64_t(rw) * AHeight / AWidth);
    }
    return r;
}

bool IsPictureBlank(TPicture* APicture)
{
    // A null picture, a picture without a graphic and an empty graphic all count as blank.
    return !APicture || !APicture->Graphic() || APicture->Graphic()->Empty();
}

TGraphicClass DecodingClass(const Variant& AValue, TGraphicClass AGraphicClass)
{
    TGraphicClass c = nullptr;
    if (VarType(AValue) == varString) {
        const std::string& s = AValue.RawString();
        auto [offset, size] = PictureBytes(s);
        // The bytes say what they are; the class asked for serves bytes that do not.
        c = GraphicClassOfBytes(s.substr(offset, size));
    }
    // The sniffed class wins, then the class asked for, then the bitmap class; a non-string value
    // skips sniffing.
    return c ? c : AGraphicClass ? AGraphicClass : TBitmap::StaticClass();
}

bool LoadPictureFromValue(TPicture* APicture, TGraphicClass AGraphicClass, const Variant& AValue, std::string* AError)
{
    if (AError) AError->clear();
    // A null, non-string or empty value clears the picture and counts as success.
    if (VarType(AValue) != varString || AValue.RawString().empty()) {
        APicture->SetGraphic(nullptr);
        return true;
    }
    const std::string& s = AValue.RawString();
    auto [offset, size] = PictureBytes(s);
    const TGraphicClass c = DecodingClass(AValue, AGraphicClass);
    try {
        TMemoryStreamReadOnly stream;
        // Reads from the value's own bytes past any header. The string outlives the stream, which
        // is local to this block.
        stream.SetPointer(s.data() + offset, int64_t(size));
        // The created object is freed when the block ends, whether loading succeeds or fails.
        std::unique_ptr<TObject> o(c->Create(nullptr));
        auto* g = dynamic_cast<TGraphic*>(o.get());
        // A class whose instances are not graphics is reported like bytes that failed to decode.
        if (!g) throw EInvalidGraphic("无效的图片格式");
        g->LoadFromStream(&stream);
        APicture->SetGraphic(g);
        return true;
    } catch (const std::exception& e) {
        APicture->SetGraphic(nullptr);
        if (AError) *AError = e.what();
        return false;
    }
}

std::string SavePictureToString(TPicture* APicture)
{
    // A blank picture gives an empty string, which LoadPictureFromValue turns back into no
    // graphic.
    if (IsPictureBlank(APicture)) return std::string();
    TMemoryStream stream;
    APicture->Graphic()->SaveToStream(&stream);
    // The bytes are whatever the graphic's SaveToStream writes, without the header that
    // PictureBytes skips.
    return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

// Draws a one-pixel black frame just inside R as four filled strips: left, right, top and bottom.
void DrawFocusFrame(TcxCanvas* ACanvas, const TRect& R)
{
    ACanvas->Brush()->SetStyle(bsSolid);
    const TColor c = clBlack;
    ACanvas->FillRect(TRect{R.Left, R.Top, R.Left + 1, R.Bottom}, c);
    ACanvas->FillRect(TRect{R.Right - 1, R.Top, R.Right, R.Bottom}, c);
    ACanvas->FillRect(TRect{R.Left, R.Top, R.Right, R.Top + 1}, c);
    ACanvas->FillRect(TRect{R.Left, R.Bottom - 1, R.Right, R.Bottom}, c);
}

namespace {
// 16 by 16 menu images: '.' is see-through, the letters are colours.
const char* const MenuArt[6][16] = {
    {// cut: scissors
     "................", "...#.......#....", "...#.......#....", "....#.....#.....", "....#.....#.....",
     ".....#...#......", ".....#...#......", "......#.#.......", ".......#........", "......#.#.......",
     "...rrr...rrr....", "..r...r.r...r...", "..r...r.r...r...", "..r...r.r...r...", "...rrr...rrr....",
     "................"},
    {// copy: two sheets
     "................", ".#######........", ".#wwwww#........", ".#w####Y####....", ".#w#wwwwwwww#...",
     ".#w#w######w#...", ".#w#wwwwwwww#...", ".###w######w#...", "...#wwwwwwww#...", "...#w######w#...",
     "...#wwwwwwww#...", "...#w######w#...", "...#wwwwwwww#...", "...##########...", "................",
     "................"},
    {// paste: a board and a sheet
     "................", "......###.......", "..####y#y####...", "..#yy#####yy#...", "..#yyyyyyyyy#...",
     "..#yyy#######...", "..#yyy#wwwww##..", "..#yyy#w###w#w#.", "..#yyy#wwwww###.", "..#yyy#w#####w#.",
     "..#yyy#wwwwwww#.", "..#yyy#w#####w#.", "..#####wwwwwww#.", "......#########.", "................",
     "................"},
    {// delete: a red cross
     "................", "................", "...rr......rr...", "....rr....rr....", ".....rr..rr.....",
     "......rrrr......", ".......rr.......", "......rrrr......", ".....rr..rr.....", "....rr....rr....",
     "...rr......rr...", "................", "................", "................", "................",
     "................"},
    {// load: an open folder
     "................", "................", "................", ".####...........", "#yyyy#..........",
     "#yyyyy#######...", "#yyyyyyyyyyy#...", "#yyy###########.", "#yy#yyyyyyyyy#..", "#y#yyyyyyyyy#...",
     "##yyyyyyyyy#....", "#yyyyyyyyy#.....", "###########.....", "................", "................",
     "................"},
    {// save: a disk
     "................", ".##############.", ".#b#wwwwwwww#b#.", ".#b#wwwwwwww#b#.", ".#b#wwwwwwww#b#.",
     ".#b#wwwwwwww#b#.", ".#bb########bb#.", ".#bbbbbbbbbbbb#.", ".#bbb######bbb#.", ".#bbb#ww#w#bbb#.",
     ".#bbb#ww#w#bbb#.", ".#bbb#ww#w#bbb#.", "..############..", "................", "................",
     "................"},
};

TColor ArtColour(char c)
{
    // Each art character picks a colour. '.' and any unknown character fall to fuchsia, which
    // AddMasked below uses as the mask colour, so those pixels are see-through. 'Y' draws black
    // like '#'.
    switch (c) {
    case '#': return clBlack;
    case 'w': return clWhite;
    case 'r': return clRed;
    case 'y': return TColor(0x00C0FF);   // a warm yellow (BGR)
    case 'Y': return clBlack;
    case 'b': return clNavy;
    default: return clFuchsia;
    }
}
}  // namespace

TCustomImageList* MenuImages()
{
    auto& list = MenuImageList();
    // The list is built on the first call. The six images are added in MenuArt order, so indexes 0
    // to 5 match the tags from cut to save.
    if (!list) {
        list = std::make_unique<TImageList>(16, 16);
        for (const auto& art : MenuArt) {
            TBitmap b(16, 16);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) b.Canvas()->SetPixels(x, y, ArtColour(art[y][x]));
            list->AddMasked(&b, clFuchsia);
        }
    }
    return list.get();
}

void Initialize()
{
    // Each step is done once however often the unit starts (the editor
    // registry may have been made again since).
    cxEditRepositoryItems::RegisterItemClasses({TcxEditRepositoryImageItem::StaticClass()});
    TcxRegisteredClasses* r = cxEdit::GetRegisteredEditProperties();
    if (r->IndexOfClass(TcxImageProperties::StaticClass()) < 0)
        r->Register(TcxImageProperties::StaticClass(), GetResourceString(&scxSEditRepositoryImageItem));
    // Graphic fields get the image repository item.
    cxEditDBRegisteredRepositoryItems::RegisterFieldTypeItems(TcxEditRepositoryImageItem::StaticClass(), {ftGraphic});
}

void Finalize()
{
    // Frees the class list and menu images; both are rebuilt on their next use.
    ClassList().reset();
    MenuImageList().reset();
}

}  // namespace cxImage

// ---- the menu layout -----------------------------------------------------------------------------------

TcxPopupMenuLayout::TcxPopupMenuLayout(TcxCustomImage* AImage) : FImage(AImage) {}

TcxPopupMenuLayout::~TcxPopupMenuLayout() = default;

TBitmap* TcxPopupMenuLayout::CustomMenuItemGlyph()
{
    // Created empty on first read, so this never returns null.
    if (!FCustomMenuItemGlyph) FCustomMenuItemGlyph = std::make_unique<TBitmap>();
    return FCustomMenuItemGlyph.get();
}

void TcxPopupMenuLayout::SetCustomMenuItemGlyph(TBitmap* Value)
{
    // Null drops the glyph. Passing the glyph's own object is skipped, since it would be assigned
    // to itself; any other bitmap is copied into the layout's own.
    if (!Value)
        FCustomMenuItemGlyph.reset();
    else if (Value != FCustomMenuItemGlyph.get())
        CustomMenuItemGlyph()->Assign(Value);
}

void TcxPopupMenuLayout::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TcxPopupMenuLayout*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    // Reading the source's glyph creates an empty one there if it had none, and that bitmap is
    // then copied here.
    FMenuItems = s->FMenuItems;
    FCustomMenuItemCaption = s->FCustomMenuItemCaption;
    SetCustomMenuItemGlyph(s->CustomMenuItemGlyph());
}

// ---- properties ------------------------------------------------------------------------------------------

TcxCustomImageProperties::TcxCustomImageProperties(TPersistent* AOwner)
    : TcxCustomEditProperties(AOwner), FPopupMenuLayout(std::make_unique<TcxPopupMenuLayout>(nullptr))
{
    // The initial class is the first listed one, or nullptr if the list is empty.
    FGraphicClass = GetDefaultGraphicClass();
}

TcxCustomImageProperties::~TcxCustomImageProperties() = default;

TClass TcxCustomImageProperties::GetEditClass() const { return TcxImage::StaticClass(); }
TClass TcxCustomImageProperties::GetViewInfoClass() const { return TcxImageViewInfo::StaticClass(); }

std::unique_ptr<TcxCustomEditViewData> TcxCustomImageProperties::CreateViewData(TcxCustomEditStyle* AStyle,
                                                                                 bool AIsInplace)
{
    auto d = std::make_unique<TcxImageViewData>(this, AStyle, AIsInplace);
    d->CacheProperties();
    return d;
}

void TcxCustomImageProperties::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TcxCustomImageProperties*>(Source);
    if (!s) {
        TcxCustomEditProperties::Assign(Source);
        return;
    }
    // Batches the copies into one update. On an exception the update ends without notifying, and
    // the exception is rethrown.
    BeginUpdate();
    try {
        TcxCustomEditProperties::Assign(Source);
        SetCaption(s->FCaption);
        SetCenter(s->FCenter);
        SetCustomFilter(s->FCustomFilter);
        SetGraphicClass(s->FGraphicClass);
        SetGraphicTransparency(s->FGraphicTransparency);
        SetPopupMenuLayout(s->FPopupMenuLayout.get());
        SetStretch(s->FStretch);
        OnAssignPicture = s->OnAssignPicture;
        OnCustomClick = s->OnCustomClick;
    } catch (...) {
        EndUpdate(false);
        throw;
    }
    EndUpdate(true);
}

void TcxCustomImageProperties::DefineProperties(TFiler* Filer)
{
    TcxCustomEditProperties::DefineProperties(Filer);
    // An empty class name is not stored: this says it was empty.
    Filer->DefineProperty(
        "IsGraphicClassNameEmpty",
        [this](TReader* r) {
            if (r->ReadBoolean()) SetGraphicClass(nullptr);
        },
        [](TWriter* w) { w->WriteBoolean(true); }, FGraphicClass == nullptr);
}

std::string TcxCustomImageProperties::GetDisplayText(const Variant& AEditValue, bool)
{
    // A null value shows nothing; any other value shows the caption, whatever the picture is.
    return AEditValue.IsNull() ? std::string() : FCaption;
}

uint16_t TcxCustomImageProperties::GetSupportedOperations()
{
    // Always adds bit 2 to the inherited operations.
    return uint16_t(TcxCustomEditProperties::GetSupportedOperations() | 2);
}

TGraphicClass TcxCustomImageProperties::GetDefaultGraphicClass() const
{
    const auto& l = cxImage::GraphicClassList();
    return l.empty() ? nullptr : l.front();
}

TGraphicClass TcxCustomImageProperties::GetGraphicClass(bool AIsPasting) const
{
    // Pasting with no class set falls back to the bitmap class; otherwise the stored class, which
    // may be null, is returned.
    if (!FGraphicClass && AIsPasting) return TBitmap::StaticClass();
    return FGraphicClass;
}

// Hands the edit's picture to OnAssignPicture. It then runs DoEditing with Modified cleared and
// restores the earlier modified state afterwards, also when DoEditing throws. Edits of other
// classes are ignored.
void TcxCustomImageProperties::ValidateDisplayValue(Variant&, std::string&, bool&, TObject* AEdit)
{
    auto* edit = dynamic_cast<TcxCustomImage*>(AEdit);
    if (!edit) return;
    if (OnAssignPicture) OnAssignPicture(this, edit->Picture());
    edit->PushModifiedState();
    edit->SetModified(false);
    try {
        edit->DoEditing();
    } catch (...) {
        edit->PopModifiedState();
        throw;
    }
    edit->PopModifiedState();
}

void TcxCustomImageProperties::SetCaption(const std::string& Value)
{
    if (FCaption == Value) return;
    FCaption = Value;
    Changed();
}

void TcxCustomImageProperties::SetCenter(bool Value)
{
    if (FCenter == Value) return;
    FCenter = Value;
    Changed();
}

void TcxCustomImageProperties::SetGraphicClass(TGraphicClass Value)
{
    if (FGraphicClass == Value) return;
    FGraphicClass = Value;
    Changed();
}

std::string TcxCustomImageProperties::GraphicClassName() const
{
    // Returns an empty string when no class is set.
    return FGraphicClass ? FGraphicClass->Name : std::string();
}

void TcxCustomImageProperties::SetGraphicClassName(const std::string& Value)
{
    // An empty name clears the class. An unknown name is ignored and keeps the current class.
    if (Value.empty()) {
        SetGraphicClass(nullptr);
        return;
    }
    if (TGraphicClass c = cxImage::FindGraphicClass(Value)) SetGraphicClass(c);
}

void TcxCustomImageProperties::SetGraphicTransparency(TcxImageTransparency Value)
{
    if (FGraphicTransparency == Value) return;
    FGraphicTransparency = Value;
    Changed();
}

void TcxCustomImageProperties::SetShowFocusRect(bool Value)
{
    if (FShowFocusRect == Value) return;
    FShowFocusRect = Value;
    Changed();
}

void TcxCustomImageProperties::SetStretch(bool Value)
{
    if (FStretch == Value) return;
    FStretch = Value;
    Changed();
}

// ---- view info -------------------------------------------------------------------------------------------

TcxImageViewInfo::~TcxImageViewInfo() = default;

void TcxImageViewInfo::Assign(TObject* Source)
{
    TcxCustomEditViewInfo::Assign(Source);
    // The plain view fields are copied only from another image view info.
    if (auto* s = dynamic_cast<TcxImageViewInfo*>(Source)) {
        ScrollOffset = s->ScrollOffset;
        Caption = s->Caption;
        LoadError = s->LoadError;
        Center = s->Center;
        ShowFocusFrame = s->ShowFocusFrame;
        Stretch = s->Stretch;
        // A copy only looks at the picture; it never owns it.
        FPicture = s->FPicture;
    }
}

void TcxImageViewInfo::SetPicture(TPicture* APicture)
{
    // An owned picture is freed unless it is the one being set. After this, FPicture may point at
    // an edit's picture that the view info does not own.
    if (APicture != FOwnedPicture.get()) FOwnedPicture.reset();
    FPicture = APicture;
}

TPicture* TcxImageViewInfo::OwnPicture()
{
    // Creates an owned picture only when none is set. Otherwise it returns the current picture,
    // which may belong to an edit.
    if (!FPicture) {
        FOwnedPicture = std::make_unique<TPicture>();
        FPicture = FOwnedPicture.get();
    }
    return FPicture;
}

TRect TcxImageViewInfo::PictureRect(const TRect& R) const
{
    const int w = FPicture ? FPicture->Width() : 0, h = FPicture ? FPicture->Height() : 0;
    TRect p;
    // When stretching, the picture is fitted and then, if Center is set, moved by half the slack.
    // Unstretched, it keeps its own size and is either centred or shifted by the scroll offset.
    // For example, R 100 by 100 with a 60 by 40 picture, centred, moves by (20, 30); an uncentred
    // picture with scroll offset (10, 0) starts 10 pixels left of R.
    if (Stretch) {
        p = cxImage::FitPictureRect(R, w, h);
        if (Center) OffsetRect(p, ((R.Right - R.Left) - (p.Right - p.Left)) / 2, ((R.Bottom - R.Top) - (p.Bottom - p.Top)) / 2);
    } else {
        p = TRect{R.Left, R.Top, R.Left + w, R.Top + h};
        if (Center)
            OffsetRect(p, ((R.Right - R.Left) - w) / 2, ((R.Bottom - R.Top) - h) / 2);
        else
            OffsetRect(p, -ScrollOffset.X, -ScrollOffset.Y);
    }
    return p;
}

void TcxImageViewInfo::Paint(TcxCanvas* ACanvas)
{
    TRect R = ContentRect;
    // A blank picture paints the inherited background. It then shows the decode error if there is
    // one, otherwise the caption, and then the focus frame.
    if (cxImage::IsPictureBlank(FPicture)) {
        TcxCustomEditViewInfo::Paint(ACanvas);
        ACanvas->Brush()->SetColor(BackgroundColor());
        ACanvas->Brush()->SetStyle(bsClear);
        // Bytes that could not be decoded say so where the picture would be.
        // (wrapped, so that the whole reason shows).
        ACanvas->SetFont(Font);
        if (!LoadError.empty())
            ACanvas->DrawText(LoadError, R, ctfCenterH | ctfCenterV | ctfWordBreak, Enabled);
        else if (!Caption.empty())
            ACanvas->DrawText(Caption, R, ctfCenterH | ctfCenterV | ctfSingleLine, Enabled);
        if (ShowFocusFrame) cxImage::DrawFocusFrame(ACanvas, R);
        ACanvas->Brush()->SetStyle(bsSolid);
        return;
    }
    TGraphic* graphic = FPicture->Graphic();
    const TRect P = PictureRect(R);
    // The edit buttons are drawn with the content rectangle clipped out, so they cannot paint over
    // the picture area.
    ACanvas->SaveClipRegion();
    ACanvas->ExcludeClipRect(R);
    cxEditUtils::DrawEditButtons(ACanvas, this, false, 0);
    ACanvas->RestoreClipRegion();
    // An opaque view of a transparent graphic draws it first onto a bitmap filled with the
    // background colour. The see-through parts then show the background instead of what lies
    // below. The bitmap is refilled on every paint.
    const bool useCache = !Transparent && graphic->Transparent();
    if (useCache) {
        if (!FCachedBitmap) FCachedBitmap = std::make_unique<TBitmap>();
        FCachedBitmap->SetSize(FPicture->Width(), FPicture->Height());
        FCachedBitmap->Canvas()->Brush()->SetColor(BackgroundColor());
        FCachedBitmap->Canvas()->FillRect(TRect{0, 0, FPicture->Width(), FPicture->Height()});
        FCachedBitmap->Canvas()->Draw(0, 0, graphic);
    }
    ACanvas->SaveClipRegion();
    TRect clip = R;
    if (ShowFocusFrame) {
        cxImage::DrawFocusFrame(ACanvas, R);
        // Inside the focus frame the clip shrinks by one pixel, so the picture does not cover the
        // frame.
        InflateRect(clip, -1, -1);
    }
    ACanvas->IntersectClipRect(clip);
    // Unstretched, P has the picture's own size, so StretchDraw draws it at 1:1.
    ACanvas->Canvas()->StretchDraw(P, useCache ? static_cast<TGraphic*>(FCachedBitmap.get()) : graphic);
    if (!Transparent) {
        TRect both;
        IntersectRect(both, P, clip);
        // When the picture does not cover the whole clip area, the uncovered part is filled with
        // the background by clipping P out.
        if (!EqualRect(both, clip)) {
            ACanvas->ExcludeClipRect(P);
            ACanvas->FillRect(clip, BackgroundColor());
        }
    }
    ACanvas->RestoreClipRegion();
}

// ---- view data -------------------------------------------------------------------------------------------

void TcxImageViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, int AButton,
                                 TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent)
{
    TcxCustomEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
    auto* vi = dynamic_cast<TcxImageViewInfo*>(AViewInfo);
    // Only an image view info with a non-empty bounds rectangle gets the image fields.
    if (!vi || IsRectEmpty(ABounds)) return;
    TcxCustomImageProperties* p = ImageProperties();
    vi->Caption = p->Caption();
    vi->Center = p->Center();
    vi->Font = Style()->Font();
    // The focus frame shows only for a focused edit that is not in place and has ShowFocusRect
    // set.
    vi->ShowFocusFrame = p->ShowFocusRect() && vi->Focused && !IsInplace();
    vi->Stretch = p->Stretch();
    if (Edit) {
        vi->SetPicture(Edit->Picture());
        vi->LoadError = Edit->LoadError();
    }
    // Centred and stretched pictures do not scroll, so any offset is reset.
    if (p->Center() || p->Stretch()) vi->ScrollOffset = TPoint{0, 0};
}

void TcxImageViewData::PrepareDrawValue(TcxCanvas*, const Variant& AEditValue, TcxCustomEditViewInfo* AViewInfo)
{
    auto* vi = dynamic_cast<TcxImageViewInfo*>(AViewInfo);
    // Without an edit (an in-place cell), the value is decoded into the view info's own picture. A
    // non-string value clears it along with any decode error.
    if (!vi || Edit) return;   // an edit's view info shows the edit's own picture
    if (VarType(AEditValue) != varString) {
        if (vi->Picture()) vi->Picture()->SetGraphic(nullptr);
        vi->LoadError.clear();
        return;
    }
    TPicture* picture = vi->OwnPicture();
    cxImage::LoadPictureFromValue(picture, ImageProperties()->GetGraphicClass(false), AEditValue, &vi->LoadError);
    TcxImageTransparency t = ImageProperties()->GraphicTransparency();
    // A setting other than default overrides the graphic's own transparency.
    if (t != gtDefault && picture->Graphic()) picture->Graphic()->SetTransparent(t == gtTransparent);
}

TSize TcxImageViewData::InternalGetEditContentSize(TcxCanvas* ACanvas, const Variant& AEditValue,
                                                   const TcxEditSizeProperties& AEditSizeProperties)
{
    TcxCustomImageProperties* p = ImageProperties();
    // In place with an edit, the content size is the edit's size minus the border extent.
    if (IsInplace() && Edit) {
        TRect b = GetBorderExtent();
        return TSize{Edit->Width() - b.Left - b.Right, Edit->Height() - b.Top - b.Bottom};
    }
    if (IsInplace()) {
        TSize size{0, p->DefaultHeight()};
        if (VarType(AEditValue) == varString) {
            TPicture picture;
            cxImage::LoadPictureFromValue(&picture, p->GetGraphicClass(false), AEditValue);
            size = TSize{picture.Width(), picture.Height()};
            // A stretched in-place picture takes the width asked for and keeps its aspect ratio.
            // For example, a width of 50 with a 200 by 100 picture gives a height of lround(100 *
            // 50 / 200) = 25.
            if (p->Stretch() && AEditSizeProperties.Width > 0 && picture.Width() > 0)
                size = TSize{AEditSizeProperties.Width,
                             int(std::lround(double(picture.Height()) * AEditSizeProperties.Width / picture.Width()))};
        } else if (!p->Caption().empty() && ACanvas) {
            ACanvas->SetFont(Style()->Font());
            size = ACanvas->TextExtent(p->Caption());
        }
        return size;
    }
    // A standalone edit reports its picture's size; without an edit the size is zero.
    if (Edit) return TSize{Edit->Picture()->Width(), Edit->Picture()->Height()};
    return TSize{0, 0};
}

// ---- the edit --------------------------------------------------------------------------------------------

TcxCustomImage::TcxCustomImage(TComponent* AOwner, bool AIsInplace)
    : TcxCustomEdit(AOwner, AIsInplace), FPicture(std::make_unique<TPicture>())
{
    InitializeEdit();
    SetAutoSize(false);
    // Starts at 140 by 100 with auto-size off.
    SetWidth(140);
    SetHeight(100);
    FClipboardFormat = CF_PICTURE();
    // Every picture change goes through PictureChanged. While InternalSetEditValue is loading a
    // value, the undecoded bytes it keeps are not dropped.
    FPicture->OnChange = [this](TObject* s) {
        // The user's picture replaces whatever bytes the value held.
        if (!FInternalSetting) ForgetUndecodedValue();
        PictureChanged(s);
    };
    ShortRefreshContainer(false);
}

TcxCustomImage::~TcxCustomImage()
{
    // The change handler is detached so that destroying the picture cannot call back into this
    // half-destroyed edit. The view info is cleared because it may still point at FPicture.
    if (FPicture) FPicture->OnChange = nullptr;
    if (ImageViewInfo()) ImageViewInfo()->SetPicture(nullptr);
    FContextMenu.reset();
}

TGraphicClass TcxCustomImage::GetGraphicClass(bool AIsPasting) const
{
    return Properties()->GetGraphicClass(AIsPasting);
}

bool TcxCustomImage::CanAutoSize()
{
    return !(cxImage::IsPictureBlank(FPicture.get()) && IsDesigning());
}

// While the open or save dialog is up, the edit still counts as focused.
bool TcxCustomImage::Focused() const { return FDialogOpen || TcxCustomEdit::Focused(); }

void TcxCustomImage::InitializeViewData(TcxCustomEditViewData* AViewData)
{
    TcxCustomEdit::InitializeViewData(AViewData);
    // The view data's Edit link tells it to show this edit's own picture instead of decoding the
    // value again.
    if (auto* d = dynamic_cast<TcxImageViewData*>(AViewData)) d->Edit = this;
}

Variant TcxCustomImage::GetEditValue() const
{
    // A blank picture returns the bytes kept from a failed decode, so a value that cannot be shown
    // still goes back unchanged. Otherwise the graphic is encoded again.
    if (cxImage::IsPictureBlank(FPicture.get())) return FUndecodedValue.IsNull() ? Null() : FUndecodedValue;
    return Variant(cxImage::SavePictureToString(FPicture.get()));
}

void TcxCustomImage::ForgetUndecodedValue()
{
    FUndecodedValue = Null();
    FLoadError.clear();
}

void TcxCustomImage::InternalSetEditValue(const Variant& Value, bool)
{
    FInternalSetting = true;
    try {
        ForgetUndecodedValue();
        if (VarType(Value) == varString) {
            // Bytes that fail to decode are kept in FUndecodedValue, and the error text stays in
            // FLoadError for the view info to show.
            if (!cxImage::LoadPictureFromValue(FPicture.get(), GetGraphicClass(false), Value, &FLoadError))
                FUndecodedValue = Value;
        } else {
            FPicture->SetGraphic(nullptr);
        }
    } catch (...) {
        // Modified is cleared and FInternalSetting reset on both the exception path and the normal
        // path.
        SetModified(false);
        FInternalSetting = false;
        throw;
    }
    SetModified(false);
    FInternalSetting = false;
    ShortRefreshContainer(false);
}

void TcxCustomImage::PictureChanged(TObject*)
{
    LockChangeEvents(true);
    try {
        TcxImageTransparency t = Properties()->GraphicTransparency();
        if (t != gtDefault && !cxImage::IsPictureBlank(FPicture.get())) {
            // Transparency is set with the change handler detached, so applying it does not
            // re-enter PictureChanged. The handler is moved back afterwards.
            TNotifyEvent saved = std::move(FPicture->OnChange);
            FPicture->OnChange = nullptr;
            FPicture->Graphic()->SetTransparent(t == gtTransparent);
            FPicture->OnChange = std::move(saved);
        }
        // While loading, scroll positions and the inner control are left alone; otherwise both
        // scroll bars return to 0.
        if (!ComponentState().Contains(csLoading)) {
            if (HScrollBar()) HScrollBar()->Data.Position = 0;
            if (VScrollBar()) VScrollBar()->Data.Position = 0;
            if (HScrollBar()) HScrollBar()->SetPosition(0);
            if (VScrollBar()) VScrollBar()->SetPosition(0);
            UpdateScrollBars();
            AdjustInnerControl();
        }
        // Only changes from outside InternalSetEditValue mark the edit modified, where the change
        // came from the user, and fire the change event.
        if (!FInternalSetting) {
            if (IsUserChange()) SetModifiedAfterEnter(true);
            DoChange();
            ShortRefreshContainer(false);
        }
        // With ImmediatePost the value is posted at once if it can be posted and passes
        // validation.
        if (Properties()->ImmediatePost() && CanPostEditValue() && ValidateEdit(true)) PostEditValue();
    } catch (...) {
        LockChangeEvents(false);
        throw;
    }
    LockChangeEvents(false);
}

void TcxCustomImage::PropertiesChanged(TObject* Sender)
{
    // Skipped while the container is being destroyed or before FPicture exists. Otherwise the
    // transparency setting is reapplied and the scroll bars updated before the inherited handling.
    if (IsContainerDestroying() || !FPicture) return;
    PictureChanged(Sender);
    UpdateScrollBars();
    TcxCustomEdit::PropertiesChanged(Sender);
}

void TcxCustomImage::Clear()
{
    if (!DoEditing()) return;
    // The state is taken before clearing. Clearing an already blank picture may raise no change,
    // so undecoded bytes would otherwise survive. The second null check avoids running
    // PictureChanged twice when the change handler already forgot them.
    const bool blank = cxImage::IsPictureBlank(FPicture.get());
    const bool bytes = !FUndecodedValue.IsNull();
    FPicture->SetGraphic(nullptr);
    // An empty picture may not change: the value's bytes go all the same.
    if (blank && bytes && !FUndecodedValue.IsNull()) {
        ForgetUndecodedValue();
        PictureChanged(this);
    }
}

void TcxCustomImage::CopyToClipboard()
{
    // Without a graphic the clipboard is left untouched.
    if (FPicture->Graphic()) Clipboard()->Assign(FPicture.get());
}

void TcxCustomImage::CutToClipboard()
{
    CopyToClipboard();
    // Cut copies first; Clear then asks DoEditing and may leave the picture in place.
    Clear();
}

bool TcxCustomImage::CanPasteFromClipboard()
{
    TGraphicClass c = Properties()->GraphicClass();
    // The JPEG class accepts bitmaps, because pasting converts them. Icons are never pasteable.
    // With no class set, the picture format decides; for other classes the edit's clipboard format
    // decides.
    if (c == TBitmap::StaticClass() || c == TJPEGImage::StaticClass()) return Clipboard()->HasFormat(CF_BITMAP);
    if (c == TIcon::StaticClass()) return false;
    if (c == TMetafile::StaticClass()) return Clipboard()->HasFormat(CF_METAFILEPICT);
    if (!c) return Clipboard()->HasFormat(CF_PICTURE());
    return Clipboard()->HasFormat(FClipboardFormat);
}

void TcxCustomImage::PasteFromClipboard()
{
    if (!CanPasteFromClipboard() || !DoEditing()) return;
    // Without bitmap data, the picture takes whatever the clipboard offers. Bitmap data is
    // converted to JPEG when the paste class is JPEG, and is otherwise loaded into the picture's
    // bitmap.
    if (!Clipboard()->HasFormat(CF_BITMAP)) {
        FPicture->Assign(Clipboard());
    } else if (GetGraphicClass(true) == TJPEGImage::StaticClass()) {
        TBitmap bitmap;
        bitmap.Assign(Clipboard());
        TJPEGImage jpeg;
        jpeg.Assign(&bitmap);
        jpeg.JPEGNeeded();
        FPicture->SetGraphic(&jpeg);
    } else {
        FPicture->Bitmap()->Assign(Clipboard());
    }
}

void TcxCustomImage::DoOnCustomClick()
{
    if (Properties()->OnCustomClick) Properties()->OnCustomClick(this);
}

void TcxCustomImage::LoadFromFile()
{
    if (!CanModify()) return;
    TOpenPictureDialog dialog(nullptr);
    const std::string& custom = Properties()->CustomFilter();
    // A custom filter replaces the one built from the graphic class.
    dialog.Filter = !custom.empty() ? custom : GraphicFilter(Properties()->GraphicClass());
    bool chosen;
    {
        TFlagScope open(FDialogOpen, true);
        chosen = dialog.Execute();
    }
    // DoEditing is asked only after a file was chosen, so cancelling the dialog starts no edit.
    if (chosen && DoEditing()) FPicture->LoadFromFile(dialog.FileName);
}

void TcxCustomImage::SaveToFile()
{
    if (!FPicture->Graphic()) return;
    TSavePictureDialog dialog(nullptr);
    TGraphicClass c = FPicture->Graphic()->ClassType();
    const std::string& custom = Properties()->CustomFilter();
    dialog.Filter = !custom.empty() ? custom : GraphicFilter(c);
    // The filter and default extension follow the class of the graphic being saved, not the
    // properties' class.
    dialog.DefaultExt = GraphicExtension(c);
    bool chosen;
    {
        TFlagScope open(FDialogOpen, true);
        chosen = dialog.Execute();
    }
    if (chosen) FPicture->SaveToFile(dialog.FileName);
}

void TcxCustomImage::KeyDown(WORD& Key, TShiftState Shift)
{
    TcxCustomEdit::KeyDown(Key, Shift);
    // A key the inherited handler consumed arrives as 0 and is skipped.
    if (Key == 0) return;
    // Only the modifier keys count (the key's own flags may come along).
    const bool shift = Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    const bool ctrl = Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt);
    UserChange([&] {
        // Shift+Insert pastes, Ctrl+Insert copies and Shift+Delete cuts. Because of the exact
        // modifier tests, Ctrl+Shift+Insert does nothing.
        if (Key == VK_INSERT && shift)
            PasteFromClipboard();
        else if (Key == VK_INSERT && ctrl)
            CopyToClipboard();
        else if (Key == VK_DELETE && shift)
            CutToClipboard();
    });
}

void TcxCustomImage::KeyPress(char& Key)
{
    TcxCustomEdit::KeyPress(Key);
    UserChange([&] {
        switch (Key) {
        // These are the control characters that Ctrl+C, Ctrl+V and Ctrl+X produce.
        case 3: CopyToClipboard(); break;
        case 22: PasteFromClipboard(); break;
        case 24: CutToClipboard(); break;
        default: break;
        }
    });
}

// ---- the context menu ------------------------------------------------------------------------------------

void TcxCustomImage::CreateContextMenu()
{
    FContextMenu = std::make_unique<TPopupMenu>(nullptr);
    FContextMenu->SetImages(cxImage::MenuImages());
    TMenuItem* root = FContextMenu->Items();
    // Items with a negative tag are separators: they get no image and no click handler.
    auto add = [&](int ATag, const std::string& ACaption) {
        auto* item = new TMenuItem(FContextMenu.get());
        item->SetCaption(ACaption);
        item->SetTag(ATag);
        if (ATag >= 0) {
            item->SetImageIndex(ATag);
            item->OnClick = [this, ATag](TObject*) { MenuCommand(ATag); };
        }
        root->Add(item);
        return item;
    };
    // Builds nine items in this order: cut, copy, paste, delete, separator, load, save, separator,
    // custom. Captions are filled in later by PrepareContextMenu.
    for (int tag = tagCut; tag <= tagCustom; ++tag) {
        add(tag, std::string());
        if (tag == tagDelete || tag == tagSave) add(-1, "-");
    }
}

void TcxCustomImage::PrepareContextMenu()
{
    if (!FContextMenu) CreateContextMenu();
    TMenuItem* root = FContextMenu->Items();
    TcxPopupMenuLayout* layout = Properties()->PopupMenuLayout();
    const TcxPopupMenuItems items = layout->MenuItems();
    static const TcxResourceStringRec* const captions[] = {&cxSMenuItemCaptionCut,   &cxSMenuItemCaptionCopy,
                                                           &cxSMenuItemCaptionPaste, &cxSMenuItemCaptionDelete,
                                                           &cxSMenuItemCaptionLoad,  &cxSMenuItemCaptionSave};
    // Maps each tag to its item index, skipping the separators at 4 and 7.
    static const int position[] = {0, 1, 2, 3, 5, 6, 8};
    for (int tag = tagCut; tag <= tagCustom; ++tag) {
        TMenuItem* item = root->Items(position[tag]);
        if (tag != tagCustom) item->SetCaption(GetResourceString(captions[tag]));
        item->SetVisible(items.Contains(TcxPopupMenuItem(tag)));
    }
    // The first separator shows when load or save shows; the second shows only with the custom
    // item.
    root->Items(4)->SetVisible(root->Items(5)->Visible() || root->Items(6)->Visible());
    root->Items(7)->SetVisible(root->Items(8)->Visible());
    TMenuItem* custom = root->Items(8);
    custom->SetCaption(layout->CustomMenuItemCaption());
    // A non-empty custom glyph replaces the list image. Otherwise any earlier bitmap is removed by
    // assigning an empty one, and the item falls back to an image index.
    if (layout->HasCustomMenuItemGlyph() && !layout->CustomMenuItemGlyph()->Empty()) {
        TBitmap glyph;
        glyph.Assign(layout->CustomMenuItemGlyph());
        glyph.SetTransparent(true);
        custom->SetBitmap(&glyph);
        custom->SetImageIndex(-1);
    } else {
        if (custom->HasBitmap()) {
            TBitmap none;
            custom->SetBitmap(&none);
        }
        custom->SetImageIndex(tagCustom);
    }
    const bool modify = CanModify();
    const bool blank = cxImage::IsPictureBlank(FPicture.get());
    const bool icon = Properties()->GraphicClass() == TIcon::StaticClass();
    // Cut and copy need a picture that is not of the icon class, and cut also needs modify rights.
    // Delete is also enabled for undecoded bytes alone. Save needs a picture.
    root->Items(0)->SetEnabled(modify && !blank && !icon);
    root->Items(1)->SetEnabled(!blank && !icon);
    root->Items(2)->SetEnabled(modify && CanPasteFromClipboard());
    root->Items(3)->SetEnabled(modify && (!blank || !FUndecodedValue.IsNull()));
    root->Items(5)->SetEnabled(modify);
    root->Items(6)->SetEnabled(!blank);
}

void TcxCustomImage::MenuCommand(int ATag)
{
    UserChange([&] {
        switch (ATag) {
        case tagCut: CutToClipboard(); break;
        case tagCopy: CopyToClipboard(); break;
        case tagPaste: PasteFromClipboard(); break;
        case tagDelete: Clear(); break;
        case tagLoad: LoadFromFile(); break;
        case tagSave: SaveToFile(); break;
        case tagCustom: DoOnCustomClick(); break;
        default: break;
        }
    });
}

void TcxCustomImage::DoContextPopup(TPoint MousePos, bool& Handled)
{
    // A popup menu set on the edit, or a layout with no items, leaves the popup to the inherited
    // handling.
    if (PopupMenu() || Properties()->PopupMenuLayout()->MenuItems().Empty()) {
        TcxCustomEdit::DoContextPopup(MousePos, Handled);
        return;
    }
    Handled = true;
    // A position of (-1, -1) is placed at (10, 10) in client coordinates before converting to
    // screen coordinates.
    TPoint p = MousePos.X == -1 && MousePos.Y == -1 ? TPoint{10, 10} : MousePos;
    PrepareContextMenu();
    TPoint s = ClientToScreen(p);
    FContextMenu->SetPopupComponent(this);
    FContextMenu->Popup(s.X, s.Y);
}

// ---- scrolling ---------------------------------------------------------------------------------------------

void TcxCustomImage::InitScrollBarsParameters()
{
    const TRect client = ImageViewInfo() ? ImageViewInfo()->ContentRect : TRect{};
    // Scroll bars are set up only for a standalone edit with a non-empty content area, without
    // auto-size, centring or stretching, that shows a picture.
    if (IsInplace() || IsRectEmpty(client) || AutoSize() || Properties()->Center() || Properties()->Stretch() ||
        cxImage::IsPictureBlank(FPicture.get()))
        return;
    const TPoint offset = ImageViewInfo()->ScrollOffset;
    // The range covers the picture's pixels, the page is the client extent and a line step is 8.
    // For a 300-pixel-wide picture in a 200-pixel client, the range is 0 to 299 with a page of
    // 200.
    SetScrollBarInfo(sbHorizontal, 0, FPicture->Width() - 1, 8, client.Right - client.Left, offset.X, true, true);
    SetScrollBarInfo(sbVertical, 0, FPicture->Height() - 1, 8, client.Bottom - client.Top, offset.Y, true, true);
}

void TcxCustomImage::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos)
{
    if (AScrollBarKind != sbHorizontal && AScrollBarKind != sbVertical) {
        UpdateScrollOffsets();
        return;
    }
    TcxControlScrollBar* bar = AScrollBarKind == sbHorizontal ? HScrollBar() : VScrollBar();
    // Line steps move by 8 pixels; other scroll codes use the position they bring.
    if (AScrollCode == scLineUp)
        AScrollPos = bar->Position() - 8;
    else if (AScrollCode == scLineDown)
        AScrollPos = bar->Position() + 8;
    const int extent = AScrollBarKind == sbHorizontal ? FPicture->Width() : FPicture->Height();
    // Clamps so the last page ends at the picture's edge. For a 300-pixel width and a page of 200,
    // a position of 150 becomes 100. The bar may clamp further, so its position is read back.
    AScrollPos = std::min(AScrollPos, extent - bar->PageSize());
    bar->SetPosition(AScrollPos);
    AScrollPos = bar->Position();
    bar->Data.Position = AScrollPos;
    UpdateScrollOffsets();
}

void TcxCustomImage::UpdateScrollBars()
{
    TcxCustomEdit::UpdateScrollBars();
    UpdateScrollOffsets();
}

void TcxCustomImage::UpdateScrollOffsets()
{
    if (!HandleAllocated() || !ImageViewInfo()) return;
    // A missing or hidden bar counts as offset 0, then the edit is redrawn.
    ImageViewInfo()->ScrollOffset = TPoint{HScrollBar() && HScrollBar()->Visible() ? HScrollBar()->Position() : 0,
                                           VScrollBar() && VScrollBar()->Visible() ? VScrollBar()->Position() : 0};
    ShortRefreshContainer(false);
    Invalidate();
}
