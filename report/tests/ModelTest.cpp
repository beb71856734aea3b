// The report model: component tree, names, geometry and fonts, data sets,
// bands and pages, styles and variables.
#include "frxBarcode.h"
#include "frxClass.h"
#include "frxDBSet.h"
#include "frxDMPClass.h"
#include "frxVariables.h"
#include "frxXML.h"

#include "DB.h"
#include "RecordingHost.h"
#include "Streams.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TextUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Members are built in declaration order, so the recording host scope is in place before the
// report, its page and its band are made; the report is destroyed before the scope ends. Each test
// gets a tree of exactly three objects: page, then band.
struct ModelEnv {
    std::shared_ptr<TRecordingHost> Host = std::make_shared<TRecordingHost>();
    THostScope Scope{Host};
    TfrxReport Report{nullptr};
    TfrxReportPage* Page = new TfrxReportPage(&Report);
    TfrxMasterData* Band = new TfrxMasterData(Page);
};

// A new object of class T below parent, named.
template <class T> T* Named(TfrxComponent* parent, const std::string& name)
{
    // The object is created under parent before it is named. When the name is already taken in the
    // report, SetName throws EComponentError, as the tests below check.
    auto* obj = new T(parent);
    obj->SetName(name);
    return obj;
}

// ---- component base --------------------------------------------------------------------

TEST(Component, TreeOwnershipAndLookup)
{
    ModelEnv e;
    auto* memo = new TfrxMemoView(e.Band);
    memo->SetName("Memo1");
    EXPECT_EQ(memo->Parent(), e.Band);
    EXPECT_EQ(memo->Owner(), &e.Report);
    EXPECT_EQ(memo->Report(), &e.Report);
    EXPECT_EQ(memo->Page(), e.Page);
    // Lookup by name ignores case, so "memo1" finds the object named "Memo1".
    EXPECT_EQ(e.Report.FindObject("memo1"), memo);
    // The walk goes from a parent to its children in order, so the page comes before its band and
    // the band before its memo. The report itself is not in the list.
    auto all = e.Report.AllObjects();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], e.Page);
    EXPECT_EQ(all[1], e.Band);
    EXPECT_EQ(all[2], memo);
    // Freeing the band also frees the memo below it, which is why the name no longer resolves.
    // That leaves the page as the report's one component.
    FreeObject(e.Band);
    EXPECT_EQ(e.Report.FindObject("Memo1"), nullptr);
    EXPECT_EQ(e.Report.ComponentCount(), 1);
}

TEST(Component, NamesAreUniqueInTheReport)
{
    ModelEnv e;
    Named<TfrxMemoView>(e.Band, "Memo1");
    Named<TfrxMemoView>(e.Band, "Memo3");
    auto* m = new TfrxMemoView(e.Band);
    // The lowest free number wins. Memo1 and Memo3 are taken, so the free name is Memo2, not
    // Memo4.
    m->MakeUniqueName();
    EXPECT_EQ(m->Name(), "Memo2");
    try {
        // Names clash whatever their case, so "MEMO1" is refused. The rejected rename leaves the
        // old name in place, as checked after the catch.
        m->SetName("MEMO1");
        ADD_FAILURE();
    } catch (const Exception& ex) {
        EXPECT_EQ(ex.Message(), "重复命名");
    }
    EXPECT_EQ(m->Name(), "Memo2");
    auto* b = new TfrxMasterData(e.Page);
    // The name's stem comes from the class: TfrxMasterData gives MasterData and TfrxPictureView
    // gives Picture. Each stem is numbered on its own, and the unnamed band from the env does not
    // count.
    b->MakeUniqueName();
    EXPECT_EQ(b->Name(), "MasterData1");
    auto* pic = new TfrxPictureView(e.Band);
    pic->MakeUniqueName();
    EXPECT_EQ(pic->Name(), "Picture1");
}

TEST(Component, NamesFollowObjectsMovedBetweenReportsRenamedAndFreed)
{
    ModelEnv a;
    ModelEnv b;
    auto* m1 = Named<TfrxMemoView>(a.Band, "Memo1");
    // Names are unique per report only, so each report may hold a Memo1.
    auto* other = Named<TfrxMemoView>(b.Band, "Memo1");
    // A band and its objects move to another report, names and all.
    auto* band = Named<TfrxHeader>(a.Page, "Header1");
    auto* m2 = Named<TfrxMemoView>(band, "Memo2");
    // Re-parenting the band moves it and its children to the other report. Their names leave
    // report a's lookup and join report b's.
    band->SetParent(b.Page);
    EXPECT_EQ(a.Report.FindObject("Memo2"), nullptr);
    EXPECT_EQ(b.Report.FindObject("memo2"), m2);
    EXPECT_EQ(b.Page->FindObject("Header1"), band);
    // FindObject on a component searches only the objects below it.
    EXPECT_EQ(b.Band->FindObject("Memo2"), nullptr);   // not below that band
    auto* m = new TfrxMemoView(a.Band);
    // In report a the name Memo1 is still held by m1, so another object there cannot take it.
    EXPECT_THROW(m->SetName("Memo1"), EComponentError);
    // Moving in an object of a name taken there leaves two: the walk order
    // decides which is found, and a third cannot take the name.
    m1->SetParent(b.Band);
    EXPECT_EQ(b.Report.FindObject("Memo1"), other);
    // Header1 has no Memo1 below it. Both objects with that name sit under b.Band.
    EXPECT_EQ(band->FindObject("Memo1"), nullptr);
    auto* third = new TfrxMemoView(band);
    EXPECT_THROW(third->SetName("Memo1"), EComponentError);
    // With the first-found holder gone, the moved m1 answers to the name.
    FreeObject(other);
    EXPECT_EQ(b.Report.FindObject("Memo1"), m1);
    // Saving an object blanks its name for a while; it is found afterwards.
    TMemoryStream s;
    band->SaveToStream(&s);
    EXPECT_EQ(b.Report.FindObject("Header1"), band);
    // Renaming gives up the old name. MakeUniqueName for third then lands on Memo2, because Memo1
    // is still held by m1.
    m2->SetName("Total");
    EXPECT_EQ(b.Report.FindObject("Memo2"), nullptr);
    third->MakeUniqueName();
    EXPECT_EQ(third->Name(), "Memo2");
    // Freeing the page frees the band Header1 and m2 under it, so neither name is found any more.
    FreeObject(b.Page);
    EXPECT_EQ(b.Report.FindObject("Total"), nullptr);
    EXPECT_EQ(b.Report.FindObject("Header1"), nullptr);
}

TEST(Component, RestrictionsBindOnlyDesignedObjects)
{
    ModelEnv e;
    // Restrictions are checked only for objects made through CreateDesigned. Here rfDontMove
    // blocks SetLeft and rfDontSize blocks SetWidth, so both values stay at their default of 0.
    auto* designed = static_cast<TfrxMemoView*>(
        TfrxComponent::CreateDesigned(TfrxMemoView::StaticClass(), e.Band));
    designed->SetRestrictions({rfDontMove, rfDontSize});
    designed->SetLeft(5);
    designed->SetWidth(5);
    EXPECT_EQ(designed->Left(), 0);
    EXPECT_EQ(designed->Width(), 0);
    auto* plain = new TfrxMemoView(e.Band);
    // The same restriction on an object made with a plain new has no effect, and SetLeft goes
    // through.
    plain->SetRestrictions({rfDontMove});
    plain->SetLeft(5);
    EXPECT_EQ(plain->Left(), 5);
    auto* shape = static_cast<TfrxShapeView*>(
        TfrxComponent::CreateDesigned(TfrxShapeView::StaticClass(), e.Band, int(skDiamond)));
    EXPECT_EQ(shape->Shape, skDiamond);
}

TEST(Component, FontChangesFlowToChildrenThatFollowTheirParent)
{
    ModelEnv e;
    auto* follows = new TfrxMemoView(e.Band);
    auto* own = new TfrxMemoView(e.Band);
    // Changing any part of its own font turns ParentFont off for that object.
    own->Font()->SetName("宋体");
    EXPECT_FALSE(own->ParentFont());
    // The band's font change reaches only the children that still follow their parent. own keeps
    // its default height of -13.
    e.Band->Font()->SetHeight(-20);
    EXPECT_EQ(follows->Font()->Height(), -20);
    EXPECT_TRUE(follows->ParentFont());
    EXPECT_EQ(own->Font()->Height(), -13);
    EXPECT_FALSE(e.Band->ParentFont());
    // Turning ParentFont back on copies the parent's whole font. Both the name and the height come
    // back from the band.
    own->SetParentFont(true);
    EXPECT_EQ(own->Font()->Name(), "Arial");
    EXPECT_EQ(own->Font()->Height(), -20);
}

TEST(Component, AbsolutePositionsStopAtDialogPages)
{
    ModelEnv e;
    e.Band->SetTop(100);
    auto* memo = new TfrxMemoView(e.Band);
    // SetBounds takes left, top, width, height. AbsTop adds the parent band's top: 100 + 5 = 105.
    memo->SetBounds(10, 5, 1, 1);
    EXPECT_EQ(memo->AbsTop(), 105);
    auto* dlg = new TfrxDialogPage(&e.Report);
    dlg->SetTop(300);
    auto* ds = new TfrxUserDataSet(dlg);
    ds->SetTop(7);
    // The dialog page's top of 300 is not added, so the data set's absolute top is its own 7.
    EXPECT_EQ(ds->AbsTop(), 7);
}

TEST(Component, AlignChildrenByNeighbours)
{
    ModelEnv e;
    e.Band->SetWidth(200);
    e.Band->SetHeight(50);
    // Each object is 10 high. All are placed on a band 200 wide and 50 high, and only Align
    // differs between them.
    auto make = [&](double l, double t, double w, TfrxAlign a) {
        auto* m = new TfrxMemoView(e.Band);
        m->SetBounds(l, t, w, 10);
        m->Align = a;
        return m;
    };
    auto* left = make(20, 0, 30, baNone);
    auto* toLeft = make(90, 0, 20, baLeft);
    auto* toRight = make(60, 0, 20, baRight);
    auto* alone = make(5, 30, 40, baRight);
    auto* centre = make(0, 40, 100, baCenter);
    auto* bottom = make(0, 12, 10, baBottom);
    // The expected values below follow from the band's size and the objects' bounds. 50 is the
    // right edge of left (20 + 30). 180 is 200 - 20. 160 is 200 - 40. 50 for centre is (200 - 100)
    // / 2. 40 for bottom is 50 - 10. left has baNone and stays at 20.
    e.Band->AlignChildren();
    EXPECT_EQ(toLeft->Left(), 50);
    EXPECT_EQ(toRight->Left(), 180);
    EXPECT_EQ(alone->Left(), 160);
    EXPECT_EQ(centre->Left(), 50);
    EXPECT_EQ(bottom->Top(), 40);
    EXPECT_EQ(left->Left(), 20);
}

TEST(Component, DiffAgainstATemplate)
{
    ModelEnv e;
    auto* a = new TfrxMemoView(e.Band);
    auto* t = new TfrxMemoView(e.Band);
    a->SetBounds(10, 0, 5, 0);
    a->SetVisible(false);
    a->Font()->SetStyle(TfrxFont::Bold | TfrxFont::Italic);
    a->SetText("x");
    // Diff writes only the attributes that differ from the template, in a fixed order, each with a
    // leading space. Top and height are equal here and are left out. Font.Style 3 is Bold and
    // Italic together. Changing the style also cleared ParentFont, so ParentFont="0" appears.
    EXPECT_EQ(a->Diff(t), " l=\"10\" w=\"5\" Visible=\"0\" Font.Style=\"3\" ParentFont=\"0\" x=\"x\"");
    a->SetText("a\r\nb");
    // Carriage return and line feed in the text are written as character references.
    EXPECT_NE(a->Diff(t).find(" x=\"a&#13;&#10;b\""), std::string::npos);
    auto* band = new TfrxHeader(e.Page);
    // A band writes its top even when it equals the template's. Here both tops are 0.
    EXPECT_EQ(band->Diff(e.Band), " t=\"0\"");
}

// Every kind of attribute a difference text holds, in the order the prepared
// pages store them: coordinates whole and fractional, numbers, flags and
// escaped texts.
TEST(Component, DiffWritesEveryKindOfAttribute)
{
    ModelEnv e;
    auto* a = new TfrxMemoView(e.Band);
    auto* t = new TfrxMemoView(e.Band);
    a->SetBounds(10.5, -3, 100, 18.9);
    a->Font()->SetName("宋体");
    a->Font()->SetSize(12);
    a->SetTag(7);
    a->Color = 255;
    a->Frame()->Typ = TfrxFrameTypes{ftLeft, ftBottom};
    a->Frame()->Width = 0.5;
    a->TagStr = "a\"b<c>";
    a->URL = "&x";
    a->GapX = 3.25;
    a->HAlign = frxClass::haRight;
    // Quotes, angle brackets and ampersands below come out as character references &#34;, &#60;,
    // &#62; and &#38;. A set of frame sides is written as one number.
    a->SetText("第一行\r\n\"二\"");
    a->SetRotation(90);
    a->WordWrap = false;
    t->SetText("other");
    EXPECT_EQ(a->Diff(t),
              " l=\"10.5\" t=\"-3\" w=\"100\" h=\"18.9\" Font.Name=\"宋体\" Font.Size=\"12\" ParentFont=\"0\""
              " Tag=\"7\" Color=\"255\" Frame.Typ=\"9\" Frame.Width=\"0.5\" TagStr=\"a&#34;b&#60;c&#62;\""
              " URL=\"&#38;x\" GapX=\"3.25\" HAlign=\"1\" x=\"第一行&#13;&#10;&#34;二&#34;\" Rotation=\"90\""
              " WordWrap=\"0\"");
    // A comma as decimal separator shows in the fractional ones, whatever was
    // written before with a point.
    const char separator = FormatSettings.DecimalSeparator;
    // FormatSettings is global, so it is changed for one Diff call only and restored before
    // anything else runs. Later tests and the second Diff then see the point separator again.
    FormatSettings.DecimalSeparator = ',';
    std::string comma = a->Diff(t);
    FormatSettings.DecimalSeparator = separator;
    const std::string commaHead = " l=\"10,5\" t=\"-3\" w=\"100\" h=\"18,9\"";
    const std::string pointHead = " l=\"10.5\" t=\"-3\" w=\"100\" h=\"18.9\"";
    EXPECT_EQ(comma.substr(0, commaHead.size()), commaHead);
    // After the restore the point returns, which shows the separator is read on each call.
    EXPECT_EQ(a->Diff(t).substr(0, pointHead.size()), pointHead);
}

// What is the label printed when a case fails. Expected is the exact text Diff must return.
struct DiffCase {
    const char* What;
    // Makes an object and its template below the band and returns the text.
    std::function<std::string(TfrxBand* band)> Make;
    const char* Expected;
};

// The first object is the one compared and the second is its template. Both are made under the
// same band.
template <class T> std::pair<T*, T*> Pair(TfrxBand* band) { return {new T(band), new T(band)}; }

// Each kind of object against its layout template: the attributes in which it
// differs, in the fixed order, spacing and escaping the pages' reader expects.
TEST(Component, DiffOfEachKindOfObject)
{
    const DiffCase cases[] = {
        {"memo without lines",
         [](TfrxBand* b) {
             auto [a, t] = Pair<TfrxMemoView>(b);
             // An empty text against a template with text still writes x, as an empty value.
             t->SetText("x");
             return a->Diff(t);
         },
         " x=\"\""},
        {"memo with several lines, the last line break dropped",
         [](TfrxBand* b) {
             auto [a, t] = Pair<TfrxMemoView>(b);
             // The trailing line break is not written. The two lines are joined by an escaped CR
             // LF, and angle brackets are escaped too.
             a->SetText("一\r\n<二>\r\n");
             return a->Diff(t);
         },
         " x=\"一&#13;&#10;&#60;二&#62;\""},
        {"memo whose line grows fivefold in escaping, an attribute after it",
         [](TfrxBand* b) {
             auto [a, t] = Pair<TfrxMemoView>(b);
             // Each ampersand grows to the five characters &#38;, so 20 become 100. The case
             // checks that the attribute after the text is still written whole.
             a->SetText(std::string(20, '&'));
             a->WordWrap = false;
             return a->Diff(t);
         },
         " x=\"&#38;&#38;&#38;&#38;&#38;&#38;&#38;&#38;&#38;&#38;&#38;&#38;&#38;&#38;&#38;&#38;&#38;&#38;&#38;&#38;\""
         " WordWrap=\"0\""},
        {"memo whose every own property differs",
         [](TfrxBand* b) {
             auto [a, t] = Pair<TfrxMemoView>(b);
             a->SetText("v");
             a->CharSpacing = 1.5;
             a->GapY = 2;
             a->VAlign = frxClass::vaBottom;
             a->Highlight()->Active = true;
             // LineSpacing 0 is written, so the default differs from 0. The expected order puts
             // the text x between LineSpacing and ParagraphGap.
             a->LineSpacing = 0;
             a->ParagraphGap = 4.125;
             a->RTLReading = true;
             a->Underlines = true;
             return a->Diff(t);
         },
         " CharSpacing=\"1.5\" GapY=\"2\" Highlight.Active=\"1\" LineSpacing=\"0\" x=\"v\" ParagraphGap=\"4.125\""
         " RTLReading=\"1\" Underlines=\"1\" VAlign=\"1\""},
        {"memo of its own width and left by its alignment",
         [](TfrxBand* b) {
             auto [a, t] = Pair<TfrxMemoView>(b);
             // With AutoWidth and an alignment set, left and width are not written, even though 7
             // and 30 differ from the template.
             a->SetBounds(7, 0, 30, 0);
             a->AutoWidth = true;
             a->Align = baLeft;
             a->SetText("w");
             return a->Diff(t);
         },
         " Align=\"1\" AutoWidth=\"1\" x=\"w\""},
        {"view properties and every frame property",
         [](TfrxBand* b) {
             auto [a, t] = Pair<TfrxMemoView>(b);
             a->BrushStyle = frxEnums::bsClear;
             a->Cursor = 3;
             a->Printable = false;
             a->Frame()->Color = 0x102030;
             a->Frame()->DropShadow = true;
             a->Frame()->ShadowColor = 5;
             a->Frame()->ShadowWidth = 2.5;
             a->Frame()->Style = fsDot;
             // Font attributes come first, followed by ParentFont, then the view's and the frame's
             // attributes. Frame.Color 0x102030 is written in decimal: 16*65536 + 32*256 + 48 =
             // 1056816.
             a->Font()->SetColor(0xFF);
             a->Font()->SetCharset(134);
             return a->Diff(t);
         },
         " Font.Color=\"255\" Font.Charset=\"134\" ParentFont=\"0\" BrushStyle=\"1\" Frame.Color=\"1056816\""
         " Frame.DropShadow=\"1\" Frame.ShadowColor=\"5\" Frame.ShadowWidth=\"2.5\" Frame.Style=\"2\" Cursor=\"3\""
         " Printable=\"0\" x=\"\""},
        {"memo against a template of another class: no text part",
         [](TfrxBand* b) {
             auto* a = new TfrxMemoView(b);
             // When the template is of another class, the memo's own attributes and its text are
             // left out. Left and Color still show.
             auto* t = new TfrxShapeView(b);
             a->SetText("x");
             a->SetLeft(3);
             a->Color = 9;
             return a->Diff(t);
         },
         " l=\"3\" Color=\"9\""},
        {"the common part only, as the pages' first pass writes it",
         [](TfrxBand* b) {
             auto [a, t] = Pair<TfrxMemoView>(b);
             a->SetText("x");
             a->SetTop(2);
             a->Color = 9;
             // The qualified call skips the override and gives only the common part. Color is not
             // in that part, so only t is written.
             return a->TfrxComponent::Diff(t);
         },
         " t=\"2\""},
        {"band: its top always",
         [](TfrxBand* b) {
             // The top is written although both bands have top 0.
             auto* t = new TfrxHeader(b->Page());
             auto* a = new TfrxHeader(b->Page());
             a->SetWidth(500);
             return a->Diff(t);
         },
         " t=\"0\" w=\"500\""},
        {"shape",
         [](TfrxBand* b) {
             auto [a, t] = Pair<TfrxShapeView>(b);
             a->Shape = skEllipse;
             a->Color = 1;
             return a->Diff(t);
         },
         " Color=\"1\" Shape=\"2\""},
        {"picture unchanged: the common part after a space",
         [](TfrxBand* b) {
             // An unchanged picture writes an empty picture part, then the common part with its
             // own leading space, hence the two spaces.
             auto [a, t] = Pair<TfrxPictureView>(b);
             a->SetLeft(5);
             a->Color = 1;
             return a->Diff(t);
         },
         "  l=\"5\""},
        {"picture changed",
         [](TfrxBand* b) {
             auto [a, t] = Pair<TfrxPictureView>(b);
             // A changed picture writes its data first, then a second space and the common part.
             a->Picture()->SetData("BM");
             a->PictureChanged = true;
             a->SetTop(1);
             return a->Diff(t);
         },
         " Picture.PropData=\"04446174610A0E00000007544269746D617002000000424D\"  t=\"1\""},
        {"barcode of the same text",
         [](TfrxBand* b) {
             auto [a, t] = Pair<TfrxBarCodeView>(b);
             // An equal text is left out, so only the height shows.
             a->SetHeight(40);
             return a->Diff(t);
         },
         " h=\"40\""},
        {"barcode of another text",
         [](TfrxBand* b) {
             auto [a, t] = Pair<TfrxBarCodeView>(b);
             a->Text = "A&B\"1";
             return a->Diff(t);
         },
         " Text=\"A&#38;B&#34;1\""},
        {"barcode against a template of another class: its text always",
         [](TfrxBand* b) {
             // Against a template of another class, the text is always written, here the default
             // of a new barcode.
             auto* a = new TfrxBarCodeView(b);
             auto* t = new TfrxMemoView(b);
             return a->Diff(t);
         },
         " Text=\"12345678\""},
        {"dot-matrix memo",
         [](TfrxBand* b) {
             auto [a, t] = Pair<TfrxDMPMemoView>(b);
             a->SetText("d");
             // A bold dot-matrix style also sets the font's style to 1 and clears ParentFont. The
             // set is written as 65.
             a->SetFontStyle(TfrxDMPFontStyles{fsxBold, fsxWide});
             return a->Diff(t);
         },
         " Font.Style=\"1\" ParentFont=\"0\" x=\"d\" FontStyle=\"65\""},
        {"dot-matrix line",
         [](TfrxBand* b) {
             auto [a, t] = Pair<TfrxDMPLineView>(b);
             // Italic shows up both as Font.Style 2 and as FontStyle 2.
             a->SetFontStyle(TfrxDMPFontStyles{fsxItalic});
             return a->Diff(t);
         },
         " Font.Style=\"2\" ParentFont=\"0\" FontStyle=\"2\""},
        {"an object's whole text followed by its differences",
         [](TfrxBand* b) {
             auto [a, t] = Pair<TfrxMemoView>(b);
             a->SetText("z");
             a->SetLeft(1);
             // DiffText gives the object's full attribute text, then two spaces, then what Diff
             // gives.
             return a->DiffText(t);
         },
         "Left=\"1\" Top=\"0\" Width=\"0\" Height=\"0\" Memo.Text=\"z\"  l=\"1\" x=\"z\""},
    };
    for (const DiffCase& c : cases) {
        // Each case gets a new report, so names and objects from one case never reach the next.
        ModelEnv e;
        EXPECT_EQ(c.Make(e.Band), c.Expected) << c.What;
    }
}

// A text object's lines as splitting the whole text gives them, whatever
// lines it held before, and the list's watchers told as often.
TEST(Component, MemoTextReplacesItsLines)
{
    // Each text is set on a memo and on a plain TStringList, the reference the memo must match.
    // Cases cover empty text, a lone line feed, a lone carriage return and a trailing line break.
    struct Case {
        const char* Before;
        const char* After;
    } cases[] = {
        {"", "一行"},          {"旧", "新"},       {"a\r\nb", "c"},    {"abc", ""},
        {"abc", "x\ny"},      {"", ""},          {"x", "\r\n"},      {"a\r\nb\r\n", "a\rb"},
    };
    ModelEnv e;
    for (const Case& c : cases) {
        // Each case runs twice, with and without OnChange handlers. This checks both that the
        // lines are right and that the watchers are told as often as on the reference list.
        for (bool watched : {false, true}) {
            auto* m = new TfrxMemoView(e.Band);
            TStringList want;
            int changes = 0, wantChanges = 0;
            m->SetText(c.Before);
            want.SetText(c.Before);
            if (watched) {
                m->Memo()->OnChange = [&](TObject*) { ++changes; };
                want.OnChange = [&](TObject*) { ++wantChanges; };
            }
            m->SetText(c.After);
            want.SetText(c.After);
            EXPECT_EQ(m->Memo()->Count(), want.Count()) << c.Before << " -> " << c.After;
            EXPECT_EQ(m->Text(), want.Text()) << c.Before << " -> " << c.After;
            EXPECT_EQ(changes, wantChanges) << c.Before << " -> " << c.After;
            // The handler refers to this iteration's counters, so it is removed before the memo is
            // freed.
            m->Memo()->OnChange = nullptr;
            FreeObject(m);
        }
    }
}

// ---- data sets ------------------------------------------------------------------------------

TEST(DataSet, CountedRange)
{
    TfrxUserDataSet ds(nullptr);
    // A counted range of 3 gives three rows: Eof is false before each of the three Next calls and
    // true after the third. OnNext runs twice over those three calls.
    ds.SetRangeEnd(reCount);
    ds.SetRangeEndCount(3);
    int nexts = 0;
    ds.OnNext = [&](TObject*) { ++nexts; };
    ds.First();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(ds.Eof()) << i;
        ds.Next();
    }
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(nexts, 2);
    TfrxUserDataSet open(nullptr);
    // Without a count, Eof stays false on its own. Only OnCheckEOF ends such a set.
    EXPECT_FALSE(open.Eof());
    open.OnCheckEOF = [](TObject*, bool& eof) { eof = true; };
    EXPECT_TRUE(open.Eof());
}

TEST(DataSet, UserNameFieldsAndAliases)
{
    TfrxUserDataSet ds(nullptr);
    ds.SetName("Students");
    // UserName follows Name until it is set on its own.
    EXPECT_EQ(ds.UserName(), "Students");
    ds.SetName("S2");
    EXPECT_EQ(ds.UserName(), "S2");
    ds.SetUserName("学员");
    ds.SetName("S3");
    // Once UserName has been set, renaming the data set no longer changes it.
    EXPECT_EQ(ds.UserName(), "学员");
    // A user name of only spaces is refused with EPropertyError, and the old one is kept.
    EXPECT_THROW(ds.SetUserName("  "), EPropertyError);
    EXPECT_EQ(ds.UserName(), "学员");
    ds.Fields()->SetStrings({"Name", "Fee"});
    // HasField ignores case. It looks only at the Fields list.
    EXPECT_TRUE(ds.HasField("NAME"));
    EXPECT_FALSE(ds.HasField("Age"));
    EXPECT_EQ(ds.FieldsCount(), 2);
    // GetValue gives Null when no OnGetValue handler is set. Once one is set, GetDisplayText gets
    // its text from that handler.
    EXPECT_TRUE(VarIsNull(ds.GetValue("Name")));
    ds.OnGetValue = [](const std::string& f, Variant& v) { v = Variant(f + "!"); };
    EXPECT_EQ(ds.GetDisplayText("Fee"), "Fee!");

    TfrxCustomDBDataSet db(nullptr);
    db.FieldAliases()->SetStrings({"Name=姓名", "Id=-Id"});
    // Each alias line is field=alias. ConvertAlias maps an alias back to its field and returns an
    // unknown name unchanged.
    EXPECT_EQ(db.ConvertAlias("姓名"), "Name");
    EXPECT_EQ(db.ConvertAlias("Other"), "Other");
}

TEST(DataSet, EachReportFindsItsOwnByUserName)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    TfrxReport a(nullptr), b(nullptr);
    auto* pa = new TfrxReportPage(&a);
    auto* pb = new TfrxReportPage(&b);
    auto* da = new TfrxUserDataSet(pa);
    da->SetName("Same");
    auto* db = new TfrxUserDataSet(pb);
    db->SetName("Same");
    // The report argument picks whose data sets are searched, so the same name finds a different
    // object in each report, whatever its case.
    EXPECT_EQ(frxClass::FindDataSet(nullptr, "same", &a), da);
    EXPECT_EQ(frxClass::FindDataSet(nullptr, "SAME", &b), db);
    // When the name matches nothing, the first argument comes back. An empty name gives nullptr
    // even then.
    EXPECT_EQ(frxClass::FindDataSet(da, "nothing", &b), da);
    EXPECT_EQ(frxClass::FindDataSet(da, "", &b), nullptr);
    TStringList list;
    // This list is not tied to one report: it holds the sets of both reports, 2 in all.
    frxClass::ListEnabledDataSets(&list);
    EXPECT_EQ(list.Count(), 2);
}

TEST(DataSet, ReportForgetsAFreedDataSet)
{
    ModelEnv e;
    auto* glue = new TComponent(nullptr);
    // The data sets are owned by glue, a component outside the report. They reach the report only
    // through its DataSets list.
    auto* ds = new TfrxUserDataSet(glue);
    ds->SetName("d0");
    e.Report.DataSets()->Add(ds);
    e.Band->SetDataSet(ds);
    // GetDataset matches the user name in any case.
    EXPECT_EQ(e.Report.GetDataset("D0"), ds);
    EXPECT_EQ(e.Report.DataSetDisplayName(ds), "d0");
    auto* user = new TfrxUserDataSet(glue);
    user->SetName("u");
    e.Report.DataSets()->Add(user);
    auto* stray = new TfrxUserDataSet(glue);
    // A set that is not in Report.DataSets gets a fixed message instead of a name.
    EXPECT_EQ(e.Report.DataSetDisplayName(stray), "(数据集未加入至 Report.DataSets)");
    TStringList list;
    e.Report.ListReportDataSets(&list, false);
    EXPECT_EQ(list.CommaText(), "d0,u");
    // The list is replaced rather than added to: with the flag true it comes back empty here.
    e.Report.ListReportDataSets(&list, true);
    EXPECT_EQ(list.Count(), 0);
    TfrxDataSet* found = nullptr;
    std::string field;
    // An alias, a dot and a quoted field name give the data set and the unquoted field.
    e.Report.SplitFieldReference("D0.\"Fee\"", found, field);
    EXPECT_EQ(found, ds);
    EXPECT_EQ(field, "Fee");
    // A bare field name is not a reference. It gives nullptr and an empty field.
    e.Report.SplitFieldReference("Fee", found, field);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(field, "");
    // Only alias."field" and nothing else is a reference: a text that goes
    // on after the closing quote, or has none, is an expression.
    const std::pair<const char*, bool> texts[] = {
        {"D0.\"\"", true},          {"D0.\"学员姓名\"", true},     {"D0.\"Fee\">", false},
        {"D0.\"Fee", false},        {"D0.\"", false},             {"D0.\"A\"B\"", false},
        {"D0.\"Fee\" - 50", false}, {"D0.\"Fee\" * D0.\"Qty\"", false}, {"D0.\"Name\" + '同学'", false}};
    // The field is checked only when the text is not a reference. Empty quotes still count as a
    // reference with an empty field.
    for (const auto& [text, isReference] : texts) {
        e.Report.SplitFieldReference(text, found, field);
        EXPECT_EQ(found, isReference ? ds : nullptr) << text;
        if (!isReference) EXPECT_EQ(field, "") << text;
    }
    e.Report.SplitFieldReference("D0.\"学员姓名\"", found, field);
    EXPECT_EQ(field, "学员姓名");
    // Freeing the owner frees both sets. The report drops them from its list and clears the band's
    // link, but the band keeps the name "d0".
    FreeObject(glue);
    EXPECT_EQ(e.Report.DataSets()->Count(), 0);
    EXPECT_EQ(e.Band->DataSet(), nullptr);
    EXPECT_EQ(e.Band->DataSetName(), "d0");
}

// A text object reads its field once: blob or not, the value and the
// display text (through the field's own format and event) come out as the
// three separate asks give them, on every row, for a Null, an alias, a name
// the aliases leave out and one the data set lacks, each reported as often.
TEST(DataSet, OneReadOfAFieldGivesWhatTheSeparateAsksGive)
{
    ModelEnv e;
    TDataSet data;
    data.FieldDefs()->Add("Id", ftInteger);
    data.FieldDefs()->Add("Fee", ftFloat);
    data.FieldDefs()->Add("Born", ftDateTime);
    data.FieldDefs()->Add("Name", ftString, 20);
    data.FieldDefs()->Add("Note", ftMemo);
    data.CreateDataSet();
    data.Append();
    data.FieldByName("Id")->SetAsInteger(7);
    data.FieldByName("Fee")->SetAsFloat(12.5);
    data.FieldByName("Born")->SetAsString("2008-03-05 14:30:00");
    data.FieldByName("Name")->SetAsString("张三");
    data.FieldByName("Note")->SetAsString("多行\r\n文本");
    data.Post();
    // The second row has only Id set, so every other field read there is Null.
    data.Append();   // every field but the key Null
    data.FieldByName("Id")->SetAsInteger(8);
    data.Post();
    // The display format and the OnGetText handler change only display text. ReadField's text must
    // come out the same as GetDisplayText's.
    static_cast<TFloatField*>(data.FieldByName("Fee"))->SetDisplayFormat("0.00");
    data.FieldByName("Name")->OnGetText = [](TField* f, std::string& text, bool display) {
        text = display ? "<" + f->AsString() + ">" : f->AsString();
    };
    TfrxDBDataset ds(nullptr);
    ds.SetName("d");
    ds.SetDataSet(&data);
    // Id is reached through its alias. The loop also asks for the bare name Id, which no alias
    // maps to, the alias Gone whose field the data has no column for, and Missing, which is
    // neither.
    ds.FieldAliases()->SetStrings({"Id=编号", "Fee=Fee", "Born=Born", "Name=Name", "Note=Note", "Gone=Gone"});
    e.Report.DataSets()->Add(&ds);
    e.Report.DataSets()->Initialize();
    TStringList* errors = e.Report.Errors();
    const char* fields[] = {"编号", "Fee", "Born", "Name", "Note", "Gone", "Id", "Missing"};
    int rows = 0;
    // rows goes up together with Next, so it ends at the number of rows walked: 2.
    for (ds.First(); !ds.Eof(); ds.Next(), ++rows)
        for (const char* field : fields)
            for (bool withText : {true, false}) {
                const std::string what = std::string(field) + " row " + std::to_string(rows) +
                                         (withText ? " with text" : "");
                // Errors are cleared before each way of reading. The texts the two ways report can
                // then be compared one to one.
                errors->Clear();
                // For a blob field the separate asks are skipped, and ReadField must return false.
                const bool blob = ds.IsBlobField(field);
                Variant value;
                std::string text;
                if (!blob) {
                    value = ds.GetValue(field);
                    if (withText) text = ds.GetDisplayText(field);
                }
                const std::string separateErrors = errors->Text();
                errors->Clear();
                Variant once;
                // The sentinel shows that ReadField leaves the text alone when it is passed
                // nullptr.
                std::string onceText = "untouched";
                EXPECT_EQ(ds.ReadField(field, once, withText ? &onceText : nullptr), !blob) << what;
                EXPECT_EQ(errors->Text(), separateErrors) << what;
                if (blob) continue;
                EXPECT_EQ(VarType(once), VarType(value)) << what;
                EXPECT_EQ(VarToStr(once), VarToStr(value)) << what;
                EXPECT_EQ(onceText, withText ? text : "untouched") << what;
            }
    EXPECT_EQ(rows, 2);
    ds.First();
    std::string text;
    Variant value;
    ASSERT_TRUE(ds.ReadField("Name", value, &text));
    EXPECT_EQ(text, "<张三>");
    ASSERT_TRUE(ds.ReadField("Fee", value, &text));
    EXPECT_EQ(text, "12.50");
    EXPECT_FALSE(ds.ReadField("Note", value, &text));
    e.Report.DataSets()->Finalize();
    // ds lives on the stack. Clearing the list means the report holds no pointer to it when the
    // test ends.
    e.Report.DataSets()->Clear();
}

// ---- bands and pages ----------------------------------------------------------------------------

TEST(Page, NewPageAndDefaults)
{
    ModelEnv e;
    TfrxReportPage* p = e.Page;
    // The new page is paper size 9, 210 by 297 mm. Width and height in pixels match 96 per inch,
    // rounded: 210 / 25.4 * 96 ≈ 793.7 gives 794, and 297 gives 1123.
    EXPECT_EQ(p->PaperSize(), 9);
    EXPECT_EQ(p->PaperWidth(), 210);
    EXPECT_EQ(p->PaperHeight(), 297);
    EXPECT_EQ(p->Bin, 7);
    EXPECT_EQ(p->LeftMargin, 0);
    EXPECT_TRUE(p->PrintIfEmpty);
    EXPECT_TRUE(p->TitleBeforeHeader);
    EXPECT_EQ(p->Width(), 794);
    EXPECT_EQ(p->Height(), 1123);
    // SetDefaults sets the margins to 10.
    p->SetDefaults();
    EXPECT_EQ(p->LeftMargin, 10);
    EXPECT_EQ(p->BottomMargin, 10);
    // A paper width of its own changes the size code from 9 to 256.
    p->SetPaperWidth(100);
    EXPECT_EQ(p->PaperSize(), 256);
}

TEST(Page, OrientationRotatesMargins)
{
    ModelEnv e;
    TfrxReportPage* p = e.Page;
    p->LeftMargin = 10;
    p->RightMargin = 20;
    p->TopMargin = 30;
    p->BottomMargin = 40;
    // Going landscape turns the margins: the new left is the old top (30), right is the old bottom
    // (40), top is the old right (20) and bottom is the old left (10). Width and height swap, so
    // the width becomes 297.
    p->SetOrientation(frxEnums::poLandscape);
    EXPECT_EQ(p->LeftMargin, 30);
    EXPECT_EQ(p->RightMargin, 40);
    EXPECT_EQ(p->TopMargin, 20);
    EXPECT_EQ(p->BottomMargin, 10);
    EXPECT_EQ(p->PaperWidth(), 297);
    // Setting the same orientation again turns nothing.
    p->SetOrientation(frxEnums::poLandscape);
    EXPECT_EQ(p->LeftMargin, 30);
    // Back to portrait, the margins return to where they were.
    p->SetOrientation(frxEnums::poPortrait);
    EXPECT_EQ(p->LeftMargin, 10);
    EXPECT_EQ(p->TopMargin, 30);
}

TEST(Page, Columns)
{
    ModelEnv e;
    e.Page->SetDefaults();
    // After SetDefaults the printable width is 210 - 10 - 10 = 190 mm. Three columns give 190 / 3
    // ≈ 63.33 each, and column positions 0, 190/3 and 2*190/3 as text.
    e.Page->SetColumns(3);
    EXPECT_NEAR(e.Page->ColumnWidth, 63.3333333, 1e-6);
    ASSERT_EQ(e.Page->ColumnPositions()->Count(), 3);
    EXPECT_EQ((*e.Page->ColumnPositions())[0], "0");
    EXPECT_EQ((*e.Page->ColumnPositions())[1], FloatToStr(190.0 / 3));
}

TEST(Band, ClassIndexAndDataBand)
{
    ModelEnv e;
    struct Case {
        TClass Class;
        int Index;
    } cases[] = {{TfrxReportTitle::StaticClass(), 0}, {TfrxPageFooter::StaticClass(), 3},
                 {TfrxMasterData::StaticClass(), 6},  {TfrxDataBand6::StaticClass(), 11},
                 {TfrxChild::StaticClass(), 14},      {TfrxOverlay::StaticClass(), 17},
                 {TfrxNullBand::StaticClass(), 0}};
    for (const auto& c : cases) {
        // Each band is made through its class reference, with the page as parent. TfrxNullBand
        // shares index 0 with the report title.
        auto* b = static_cast<TfrxBand*>(c.Class->Create(e.Page));
        EXPECT_EQ(b->BandClassIndex(), c.Index) << c.Class->Name;
    }
    EXPECT_EQ(e.Band->BaseBandName(), "MasterData");
    e.Band->SetRowCount(5);
    // A row count gives the band a virtual data set of that many rows, here 5.
    TfrxUserDataSet* v = e.Band->VirtualDataSet();
    int rows = 0;
    for (v->First(); !v->Eof(); v->Next()) ++rows;
    EXPECT_EQ(rows, 5);
    auto* ds = new TfrxUserDataSet(e.Page);
    ds->SetName("Known");
    // The lookup ignores case and finds the set placed on the page.
    e.Band->SetDataSetName("known");
    EXPECT_EQ(e.Band->DataSet(), ds);
    e.Band->SetDataSetName("unknown");
    EXPECT_EQ(e.Band->DataSet(), ds);   // an unknown name keeps the link
    e.Band->Columns = 2;
    e.Band->ColumnWidth = 100;
    e.Band->ColumnGap = 10;
    // Column 2 moves the band right by one column and gap: (2 - 1) * (100 + 10) = 110.
    e.Band->SetCurColumn(2);
    EXPECT_EQ(e.Band->Left(), 110);
    // A column past Columns, 3 of 2, wraps back to 1, so left returns to 0.
    e.Band->SetCurColumn(3);
    EXPECT_EQ(e.Band->CurColumn(), 1);
    EXPECT_EQ(e.Band->Left(), 0);
}

TEST(Band, ChildAndSubreportLinksClearWhenTheTargetGoes)
{
    ModelEnv e;
    auto* child = new TfrxChild(e.Page);
    e.Band->SetChild(child);
    // Freeing the child clears the band's link to it.
    FreeObject(child);
    EXPECT_EQ(e.Band->Child(), nullptr);
    auto* page2 = new TfrxReportPage(&e.Report);
    auto* sub = new TfrxSubreport(e.Band);
    // Linking a page to a subreport marks it as a subreport page. Freeing the subreport clears the
    // mark.
    sub->SetSubPage(page2);
    EXPECT_TRUE(page2->IsSubReport());
    FreeObject(sub);
    EXPECT_FALSE(page2->IsSubReport());
}

// A damaged layout: subreports on a page name that very page. The page
// keeps the last; freeing another leaves that link, and freeing the report
// touches nothing already freed (the sanitizers see to that).
TEST(Band, SubreportsPointingAtTheirOwnPageFreeCleanly)
{
    // Both orders are run: the whole report freed at once, and one subreport freed before the
    // report.
    for (bool freeOneFirst : {false, true}) {
        SCOPED_TRACE(freeOneFirst);
        auto report = std::make_unique<TfrxReport>(nullptr);
        auto* page = new TfrxReportPage(report.get());
        auto* band = new TfrxReportSummary(page);
        auto* first = new TfrxSubreport(band);
        auto* last = new TfrxSubreport(band);
        first->SetSubPage(page);
        last->SetSubPage(page);
        // The page keeps the last subreport that named it.
        ASSERT_EQ(page->SubReport(), last);
        if (freeOneFirst) {
            FreeObject(first);
            EXPECT_EQ(page->SubReport(), last);
        }
        report.reset();
    }
}

// ---- styles --------------------------------------------------------------------------------------

TEST(Styles, NamesAndFiles)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    TfrxStyles set(nullptr);
    set.Name = "报表样式";
    auto* s1 = set.Add();
    // Style names are numbered like component names: Style1, Style2, Style3.
    s1->MakeUniqueName();
    auto* s2 = set.Add();
    s2->MakeUniqueName();
    EXPECT_EQ(s2->Name(), "Style2");
    auto* s3 = set.Add();
    s3->MakeUniqueName();
    EXPECT_EQ(s3->Name(), "Style3");
    try {
        // Style names clash whatever their case. The message shows the rejected name, and the old
        // name is kept.
        s3->SetName("style1");
        ADD_FAILURE() << "two styles named Style1";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "名称重复: style1");
    }
    EXPECT_EQ(s3->Name(), "Style3");
    s1->Color = 0xFF;
    s1->Font()->SetName("黑体");
    s1->Frame()->Typ = TfrxFrameTypes{ftTop};
    EXPECT_EQ(set.Find("STYLE1"), s1);

    TStringStream out;
    // The set is saved and loaded again. Name, count, font, frame and colour all come back.
    set.SaveToStream(&out);
    TfrxStyles back(nullptr);
    TStringStream in(out.DataString());
    back.LoadFromStream(&in);
    EXPECT_EQ(back.Name, "报表样式");
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.Items(0)->Font()->Name(), "黑体");
    EXPECT_EQ(back.Items(0)->Frame()->Typ, TfrxFrameTypes{ftTop});
    // A style whose colour was never set comes back as clNone.
    EXPECT_EQ(back.Items(1)->Color, clNone);

    TfrxStyleSheet sheet;
    sheet.Add()->Name = "A";
    TStringStream sheetOut;
    sheet.SaveToStream(&sheetOut);
    TStringStream wrongRoot(sheetOut.DataString());
    // A style sheet's file has a root that a style set does not read. The load throws nothing and
    // leaves the set empty, dropping its three styles.
    back.LoadFromStream(&wrongRoot);
    EXPECT_EQ(back.Count(), 0);
    TfrxStyleSheet sheet2;
    TStringStream sheetIn(sheetOut.DataString());
    sheet2.LoadFromStream(&sheetIn);
    ASSERT_EQ(sheet2.Count(), 1);
    EXPECT_EQ(sheet2.Find("a"), sheet2.Items(0));
    // A truncated file throws EfrxInvalidFileFormat.
    TStringStream broken("<?xml?><style Name=\"x\"><item");
    EXPECT_THROW(back.LoadFromStream(&broken), EfrxInvalidFileFormat);
}

// A style file written as UTF-8 whose names hold characters GBK lacks (so
// two names may differ in them alone): it reads as the system's 8-bit text
// holds it, and then saves the same bytes however often it is loaded and
// saved again.
TEST(Styles, AUtf8FileSavesTheSameEveryTime)
{
    auto host = std::make_shared<TRecordingHost>();
    THostScope scope(host);
    const std::string file = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<style Name=\"\">\r\n"
                             "  <item Name=\"正\xEB\x96\x98\" Color=\"255\"/>\r\n"
                             "  <item Name=\"正\xEB\x96\x87\" Color=\"65280\"/>\r\n"
                             "  <item Name=\"抬头\" Color=\"0\"/>\r\n</style>\r\n";
    auto save = [](TfrxStyles& styles) {
        TStringStream out;
        styles.SaveToStream(&out);
        return out.DataString();
    };
    TfrxStyles first(nullptr);
    TStringStream in(file);
    first.LoadFromStream(&in);
    ASSERT_EQ(first.Count(), 3);
    // A character the 8-bit text lacks becomes '?'. Both of the first two names would turn into
    // this same text, so the second is stored with no name.
    EXPECT_EQ(first.Items(0)->Name(), "正?");
    EXPECT_EQ(first.Items(1)->Name(), "");   // the same name again
    EXPECT_EQ(first.Items(2)->Name(), "抬头");
    std::string saved = save(first);
    // The first save is loaded and saved two more times, and each output must match it byte for
    // byte.
    for (int round = 0; round < 2; ++round) {
        TfrxStyles again(nullptr);
        TStringStream back(saved);
        again.LoadFromStream(&back);
        EXPECT_EQ(save(again), saved) << "round " << round;
    }
}

TEST(Styles, ReportStylesReachTextObjects)
{
    ModelEnv e;
    auto* st = e.Report.Styles()->Add();
    st->SetName("Head");
    st->Color = 0x123456;
    auto* memo = new TfrxMemoView(e.Band);
    // SetStyle finds the style in any case and copies its colour at once.
    memo->SetStyle("head");
    EXPECT_EQ(memo->Color, 0x123456);
    st->Color = 0x654321;
    // A later change to the style reaches the memo only through ReapplyToReport.
    e.Report.Styles()->ReapplyToReport();
    EXPECT_EQ(memo->Color, 0x654321);
}

// ---- variables ---------------------------------------------------------------------------------

TEST(Variables, CategoriesAndValues)
{
    TfrxVariables v;
    // Looking up an unknown variable gives Null and adds nothing.
    EXPECT_TRUE(VarIsNull(v.Variables("nothing")));
    EXPECT_EQ(v.Count(), 0);
    // A name starting with a space opens a category. The names after it belong to it until the
    // next one, so " A" holds x and y, and " B" holds z.
    for (const char* n : {" A", "x", "y", " B", "z"}) v.Add()->Name = n;
    TStringList list;
    // Category names are listed without their leading space.
    v.ListCategories(&list);
    EXPECT_EQ(list.CommaText(), "A,B");
    v.ListCategoryVariables("A", &list);
    EXPECT_EQ(list.CommaText(), "x,y");
    v.ListCategoryVariables("", &list);
    EXPECT_EQ(list.Count(), 0);
    // A new variable goes to the end of its category. After " A", x and y, that is index 3.
    v.AddToCategory("A", "w", Variant(1));
    EXPECT_EQ(v.Items(3)->Name, "w");
    v.AddToCategory("B", "last", Variant(2));
    EXPECT_EQ(v.Items(v.Count() - 1)->Name, "last");
    // An unknown category takes nothing, so q is not added.
    v.AddToCategory("Nope", "q", Variant(3));
    EXPECT_EQ(v.IndexOf("q"), -1);
    // Removing a category removes its variables with it, which leaves " B" first.
    v.RemoveCategory("A");
    v.ListCategories(&list);
    EXPECT_EQ(list.CommaText(), "B");
    EXPECT_EQ(v.Items(0)->Name, " B");
    v.SetVariables("New", Variant(5));
    // Variable names match in any case, both here and in RemoveVariable.
    EXPECT_EQ(v.Variables("NEW").AsInteger(), 5);
    v.RemoveVariable("new");
    EXPECT_EQ(v.IndexOf("New"), -1);
}

TEST(Variables, File)
{
    TfrxVariables v;
    v.SetVariables("Empty", Null());
    v.SetVariables("Num", Variant(12.5));
    v.SetVariables("Text", Variant("恒岳\r\n\"驾校\""));
    TStringStream out;
    v.SaveToStream(&out);
    // A Null value is saved with no value attribute.
    EXPECT_NE(out.DataString().find("<item Name=\"Empty\"/>"), std::string::npos);
    TfrxVariables back;
    TStringStream in(out.DataString());
    back.LoadFromStream(&in);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_TRUE(VarIsNull(back.Items(0)->Value));
    // A number comes back as a string, written by FloatToStr, so its separator follows
    // FormatSettings.
    EXPECT_TRUE(VarIsStr(back.Items(1)->Value));
    EXPECT_EQ(VarToStr(back.Items(1)->Value), FloatToStr(12.5));
    // Line breaks and quotes in a text value survive the round trip.
    EXPECT_EQ(VarToStr(back.Items(2)->Value), "恒岳\r\n\"驾校\"");
    TStringStream other(std::string(frxXML::XMLHeader) + "<style><item Name=\"x\"/></style>");
    // A file whose root is style holds no variables. Loading it empties the list it is loaded
    // into.
    back.LoadFromStream(&other);
    EXPECT_EQ(back.Count(), 0);
}

}  // namespace
