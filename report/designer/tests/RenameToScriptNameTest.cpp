// An operator renames an object in the inspector to a name the report's
// script already knows (the memo that prints the date called Date), then
// previews the report from the designer: the report is built with the
// object in its place, and nothing fails.
#include "DesignerFormFixture.h"
#include "GuiTesting.h"
#include "RecordingHost.h"
#include "StringLists.h"
#include "SysUtils.h"
#include "TestDesigner.h"
#include "frxClass.h"
#include "frxDesgnDebug.h"
#include "frxDesgnEditors.h"
#include "frxInsp.h"
#include "frxPreviewPages.h"
#include "frxrcDesgn.h"
#include "frxrcInsp.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// Named, not anonymous: the file may be compiled in one batch with others.
namespace renametoscriptnametest {

// The test window, finding its page again after a build reloads the layout.
struct TRenameDesigner : TTestDesigner {
    using TTestDesigner::TTestDesigner;
    void ReloadPages(int index) override
    {
        TTestDesigner::ReloadPages(index);
        FPage = Report()->PageAt(index);
        FillObjects();
    }
};

struct TRenameFixture : ::testing::Test {
    bool GuiUp = (GuiTest::Init(), true);
    std::shared_ptr<TRecordingHost> Host = std::make_shared<TRecordingHost>();
    THostScope Scope{Host};
    std::unique_ptr<TfrxReport> Report = std::make_unique<TfrxReport>(nullptr);
    std::unique_ptr<TRenameDesigner> Designer;
    std::unique_ptr<TfrxDesignerDebug> Debug;
    TfrxObjectInspector* Insp = nullptr;
    std::function<void(TfrxReport*)> SavedRunner;
    // What the preview was given: its pages, and the renamed object's place and text there.
    int Previews = 0, Pages = 0;
    double ObjectLeft = -1, ObjectTop = -1;
    std::string ObjectText, Errors;
    std::string Watched;

    TRenameFixture()
    {
        frxClass::Initialize();
        frxrcDesgn::Initialize();
        frxrcInsp::Initialize();
        frxDesgnEditors::Initialize();
        // The title's caption at 10, 0 prints an expression here.
        TDesignerFormFixture::BuildLayout(*Report);
        static_cast<TfrxMemoView*>(Report->FindObject("Memo1"))->SetText("[1 + 2]");
        Designer = std::make_unique<TRenameDesigner>(Report.get());
        Designer->GetCode()->SetText("begin\r\nend.");
        Designer->FillObjects();
        Insp = new TfrxObjectInspector(Designer.get());
        Insp->SetBounds(0, 0, 240, 500);
        Insp->SetObjectList(Designer->Objects());
        Debug = std::make_unique<TfrxDesignerDebug>(Designer.get());
        SavedRunner = frxClass::PreviewRunner;
        frxClass::PreviewRunner = [this](TfrxReport* r) {
            ++Previews;
            if (r->PreviewPages()->Count() == 0) r->PrepareForPreview();
            auto* pages = static_cast<TfrxPreviewPages*>(r->PreviewPages());
            Pages = pages->Count();
            Errors = r->Errors()->Text();
            if (Pages == 0) return;
            for (TfrxComponent* c : pages->GetPage(0)->AllObjects())
                if (c->Name() == "Memo1" || c->Name() == Watched) {
                    if (auto* m = DynamicCast<TfrxCustomMemoView>(c)) {
                        ObjectLeft = m->AbsLeft();
                        ObjectTop = m->AbsTop();
                        ObjectText = m->GetComponentText();
                    }
                }
        };
    }
    ~TRenameFixture() override
    {
        frxClass::PreviewRunner = SavedRunner;
        Debug.reset();
        Designer.reset();
    }
    // Renames the object as the operator does: selected, its Name row typed over.
    void Rename(TfrxComponent* object, const std::string& name)
    {
        Designer->Select({object});
        Insp->UpdateProperties();
        ASSERT_TRUE(Insp->SelectProperty("Name"));
        ASSERT_TRUE(Insp->SetSelectedValue(name));
        ASSERT_EQ(object->Name(), name);
    }
};

TEST_F(TRenameFixture, PreviewAfterRenamingToANameTheScriptKnows)
{
    struct Case {
        const char* Name;
        const char* Object;
    };
    const Case cases[] = {
        {"Date", "Memo1"}, {"Sum", "Memo1"},         {"Value", "Memo1"},
        {"Report", "ReportTitle1"}, {"Engine", "ReportTitle1"}, {"Outline", "Page1"}, {"Count", "Page1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Object) + " renamed " + c.Name);
        TfrxComponent* object = Report->FindObject(c.Object);
        ASSERT_NE(object, nullptr);
        Rename(object, c.Name);
        Watched = c.Name;
        Previews = 0;
        ObjectLeft = ObjectTop = -1;
        ObjectText.clear();
        Debug->Preview();
        EXPECT_EQ(Previews, 1);
        EXPECT_EQ(Pages, 1);
        EXPECT_EQ(Errors, "");
        EXPECT_TRUE(Host->Messages().empty()) << Host->Messages().front();
        // The memo where it stands, its text evaluated.
        EXPECT_NEAR(ObjectLeft, 10, 1);
        EXPECT_NEAR(ObjectTop, 0, 1);
        EXPECT_EQ(Trim(ObjectText), "3");
        // Back to the first names for the next case.
        TfrxComponent* renamed = Report->FindObject(c.Name);
        ASSERT_NE(renamed, nullptr);
        renamed->SetName(c.Object);
    }
}

}  // namespace renametoscriptnametest
