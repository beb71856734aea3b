// What the stored-layout fuzzers of the grid share: the libraries started
// once, the reader of the input's records, the two views they restore onto
// (a table view and a banded view: bands, columns, a footer summary and five
// records) and the steps that restore a layout, read every stored value back
// and paint the views.
#pragma once

#include "Forms.h"
#include "GuiTesting.h"
#include "StringLists.h"
#include "cxEditorsStartup.h"
#include "cxFoundationStartup.h"
#include "cxGrid.h"
#include "cxGridBandedTableView.h"
#include "cxGridLevel.h"
#include "cxGridStartup.h"
#include "cxGridTableView.h"
#include "cxStorage.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {


void InitOnce()
{
    static bool done = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        GuiTest::Init();
        cxFoundationStartup::StartUp();
        cxEditorsStartup::StartUp();
        cxGridStartup::StartUp();
        // Shut down before the libraries' statics go, as the program does.
        std::atexit([] {
            cxGridStartup::ShutDown();
            cxEditorsStartup::ShutDown();
            cxFoundationStartup::ShutDown();
        });
        return true;
    }();
    (void)done;
}

// Reads the input front to back; past the end every read gives zero.
struct TReader {
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
    bool AtEnd() const { return Pos >= Size; }
    uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
    std::string Text()
    {
        size_t n = Byte() % 32;
        std::string s;
        while (n-- && !AtEnd()) s += char(Byte());
        return s;
    }
    Variant Value()
    {
        switch (Byte() % 6) {
        case 0: return Null();
        case 1: return Variant(int(int8_t(Byte())) * 37 + int(Byte()));
        case 2: return Variant(Byte() % 2 == 1);
        case 3: return Variant(double(int8_t(Byte())) / 3.0);
        case 4: return Variant(int64_t(int32_t(uint32_t(Byte()) << 24 | uint32_t(Byte()) << 8)));
        default: return Variant(Text());
        }
    }
};

// Which views a harness builds.
enum class TViewKinds { Both, Table, Banded };

// The views built in a grid, with a level each; the grid lays them out
// once, when they are whole.
struct TLayoutViews {
    TcxGrid* Grid;
    TcxGridTableView* Table = nullptr;
    TcxGridBandedTableView* Banded = nullptr;
    TcxGridLevel* TableLevel = nullptr;
    TcxGridLevel* BandedLevel = nullptr;

    // Each view is whole, columns and bands, before its level shows it: the
    // grid-wide layout that showing it queues then covers the view's own
    // layouts its columns asked for. Its records come after, as a view its
    // level does not show yet keeps none.
    TLayoutViews(TcxGrid* grid, TViewKinds kinds = TViewKinds::Both, TScrollStyle scrollBars = ssBoth) : Grid(grid)
    {
        Grid->BeginUpdate();
        std::vector<TcxCustomGridTableView*> views;
        if (kinds != TViewKinds::Banded) {
            Table = static_cast<TcxGridTableView*>(Grid->CreateView(TcxGridTableView::StaticClass()));
            Table->SetName("TableView");
            Table->OptionsView()->SetScrollBars(scrollBars);
            for (int i = 0; i < 3; ++i) {
                TcxGridColumn* c = Table->CreateColumn();
                c->SetName("TableColumn" + std::to_string(i));
                c->SetCaption("列" + std::to_string(i));
                c->DataBinding()->SetValueTypeClass(i == 1 ? TcxIntegerValueType::Class() : TcxStringValueType::Class());
            }
            TableLevel = Grid->RootLevel()->Add();
            TableLevel->SetGridView(Table);
            views.push_back(Table);
        }
        if (kinds != TViewKinds::Table) {
            Banded = static_cast<TcxGridBandedTableView*>(Grid->CreateView(TcxGridBandedTableView::StaticClass()));
            Banded->SetName("BandedView");
            Banded->OptionsView()->SetScrollBars(scrollBars);
            for (int b = 0; b < 2; ++b) Banded->Bands()->Add()->SetCaption("带" + std::to_string(b));
            for (int i = 0; i < 3; ++i) {
                TcxGridBandedColumn* c = Banded->CreateColumn();
                c->SetName("BandedColumn" + std::to_string(i));
                c->DataBinding()->SetValueTypeClass(i == 1 ? TcxIntegerValueType::Class() : TcxStringValueType::Class());
                c->Position()->SetBandIndex(i % 2);
                c->Position()->SetRowIndex(i / 2);
            }
            BandedLevel = Grid->RootLevel()->Add();
            BandedLevel->SetGridView(Banded);
            views.push_back(Banded);
        }
        for (TcxCustomGridTableView* view : views) {
            TcxDataSummaryItems* footer = view->DataController()->Summary()->FooterSummaryItems();
            static_cast<TCollection*>(footer)->Add();
            TcxCustomDataController* dc = view->DataController();
            dc->BeginUpdate();
            dc->SetRecordCount(5);
            for (int r = 0; r < 5; ++r) {
                dc->SetValue(r, 0, Variant("张" + std::to_string(r)));
                dc->SetValue(r, 1, Variant(r * 7 - 3));
                dc->SetValue(r, 2, Variant(std::string(size_t(r), 'x')));
            }
            dc->EndUpdate();
        }
        Grid->EndUpdate();
    }

    // Every stored object of the views, the views first, then their
    // children, breadth first.
    std::vector<TObject*> StoredObjects()
    {
        std::vector<TObject*> out;
        std::vector<TObject*> todo;
        if (Table) todo.push_back(Table);
        if (Banded) todo.push_back(Banded);
        while (!todo.empty() && out.size() < 64) {
            TObject* o = todo.front();
            todo.erase(todo.begin());
            if (!dynamic_cast<IcxStoredObject*>(o)) continue;
            out.push_back(o);
            if (auto* parent = dynamic_cast<IcxStoredParent*>(o)) {
                std::vector<TObject*> children;
                parent->GetStoredChildren(children);
                todo.insert(todo.end(), children.begin(), children.end());
            }
        }
        return out;
    }
};

void Apply(TLayoutViews& g, TReader& in)
{
    for (int steps = 0; steps < 64 && !in.AtEnd(); ++steps) {
        std::vector<TObject*> objects = g.StoredObjects();
        TObject* o = objects[in.Byte() % objects.size()];
        auto* stored = dynamic_cast<IcxStoredObject*>(o);
        const uint8_t op = in.Byte();
        try {
            if (op % 8 == 7) {
                if (auto* parent = dynamic_cast<IcxStoredParent*>(o)) {
                    std::string name = in.Text();
                    parent->CreateStoredChild(name, in.Text());
                }
                continue;
            }
            TStringList names;
            stored->GetStoredProperties(&names);
            std::string name = names.Count() > 0 && op % 8 != 6 ? names[op % names.Count()] : in.Text();
            stored->SetStoredPropertyValue(name, in.Value());
        } catch (const EPropertyConvertError&) {
        } catch (const EcxHexStringConvertError&) {
        } catch (const EConvertError&) {
        } catch (const EVariantError&) {
        } catch (const EReadError&) {
        }
    }
}


// The input's layout restored onto the views, as one update of each.
void Restore(TLayoutViews& g, TReader& in)
{
    if (g.Table) g.Table->BeginUpdate();
    if (g.Banded) g.Banded->BeginUpdate();
    Apply(g, in);
    if (g.Banded) g.Banded->EndUpdate();
    if (g.Table) g.Table->EndUpdate();
}

// Every stored value of the views read back, and each view painted onto
// the canvas as the active level.
void ReadPaint(TLayoutViews& g, TCanvas* canvas)
{
    for (TObject* o : g.StoredObjects()) {
        auto* stored = dynamic_cast<IcxStoredObject*>(o);
        TStringList names;
        stored->GetStoredProperties(&names);
        for (int i = 0; i < names.Count(); ++i) stored->GetStoredPropertyValue(names[i]);
    }
    GuiTest::ProcessEvents();
    for (TcxGridLevel* level : {g.TableLevel, g.BandedLevel}) {
        if (!level) continue;
        g.Grid->SetActiveLevel(level);
        GuiTest::ProcessEvents();
        g.Grid->PaintTo(canvas, 0, 0);
    }
}

void RestoreReadPaint(TLayoutViews& g, TReader& in, TCanvas* canvas)
{
    Restore(g, in);
    ReadPaint(g, canvas);
}

}  // namespace
