// The texts a window shows the operator, gathered the way the operator
// meets them: every caption, hint, title, list entry, tab and column title
// of the window's components and controls (through their published
// properties), of its menus, and of what the toolkit shows in its widgets
// (labels, buttons, lists, tabs, header sections, tool tips). A text that
// holds a Latin word is reported, unless the word is one the operator is
// rightly shown in Latin (see LatinWords).
#pragma once

#include "Controls.h"
#include "Forms.h"
#include "Menus.h"
#include "StringLists.h"
#include "TypInfo.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace ShownTexts {

// Words rightly shown in Latin letters: the kinds of files the program
// reads and writes, units and paper sizes, the keys of short-cuts, and
// names of the character sets and programs a file is meant for.
inline const std::set<std::string>& AllowedWords()
{
    static const std::set<std::string> words{
        // file kinds and formats
        "PDF", "RTF", "CSV", "XLS", "XLSX", "HTML", "HTM", "XML", "TXT", "BMP", "JPEG", "JPG", "TIFF", "TIF",
        "PNG", "GIF", "EMF", "WMF", "ICO", "DBF", "ODS", "SQL", "Excel", "fr3", "fp3", "fd3", "frp", "prn",
        "OLE", "ODBC", "SQLite", "RichText",
        // keys of short-cuts
        "Ctrl", "Alt", "Shift", "Del", "Ins", "Enter", "Esc", "Tab", "Home", "End", "PgUp", "PgDn", "Space",
        "Backspace", "Up", "Down", "Left", "Right",
        // units, paper sizes
        "mm", "cm", "in", "pt", "px", "dpi", "cpi", "A3", "A4", "A5", "B4", "B5", "Letter", "Legal",
        // character sets and text kinds
        "GBK", "UTF", "ANSI", "Unicode", "Unix", "Windows", "ASCII",
        // scripting languages the designer writes in
        "Pascal", "Basic", "JavaScript",
        // programs the operator is told to install
        "kcalc", "xcalc", "galculator",
        // colour models, bar codes
        "RGB", "LCD", "EAN", "UPC", "Code", "QR", "ISBN", "MSI", "ITF", "PostNet", "Codabar", "Plessey",
    };
    return words;
}

// Parts of a text that are not words: "(&S)" accelerators, file patterns
// "(*.xls)" and "*.*", e-mail and web addresses, paths of files.
inline std::string WithoutMarks(std::string t)
{
    // An address or a file's path (where the program keeps its database)
    // runs to the next blank.
    for (const char* mark : {"://", "@", "/"})
        for (size_t p; (p = t.find(mark)) != std::string::npos;) {
            size_t b = t.find_last_of(" \t\n", p), e = t.find_first_of(" \t\n", p);
            b = b == std::string::npos ? 0 : b + 1;
            t.erase(b, (e == std::string::npos ? t.size() : e) - b);
        }
    for (size_t p; (p = t.find("(&")) != std::string::npos && p + 3 < t.size() && t[p + 3] == ')';) t.erase(p, 4);
    t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
    for (size_t p; (p = t.find("*.")) != std::string::npos;) {
        size_t e = p + 2;
        while (e < t.size() && (std::isalnum(static_cast<unsigned char>(t[e])) || t[e] == '*')) ++e;
        t.erase(p, e - p);
    }
    return t;
}

inline bool Allowed(const std::string& word)
{
    static const std::set<std::string> upper = [] {
        std::set<std::string> out;
        for (std::string w : AllowedWords()) {
            for (char& c : w) c = char(std::toupper(static_cast<unsigned char>(c)));
            out.insert(w);
        }
        return out;
    }();
    std::string w = word;
    for (char& c : w) c = char(std::toupper(static_cast<unsigned char>(c)));
    // A name joined by '-' or '_' is a program's or a setting's, typed as it stands.
    return upper.count(w) || word.find_first_of("-_") != std::string::npos;
}

// The Latin words of a text that are not allowed, joined; "" when none.
inline std::string LatinWords(const std::string& text)
{
    std::string t = WithoutMarks(text), out;
    for (size_t i = 0; i < t.size();) {
        auto latin = [&](size_t k) { return k < t.size() && std::isalpha(static_cast<unsigned char>(t[k])); };
        if (!latin(i)) {
            ++i;
            continue;
        }
        size_t e = i;
        auto inWord = [&](size_t k) {
            return latin(k) || (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) ||
                   (k + 1 < t.size() && (t[k] == '-' || t[k] == '_') && (latin(k + 1) || t[k + 1] == '_'));
        };
        while (inWord(e)) ++e;
        std::string word = t.substr(i, e - i);
        size_t letters = size_t(std::count_if(word.begin(), word.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }));
        // A single letter (a licence class "C1", a key "F", a drive) is no word.
        if (letters >= 2 && !Allowed(word)) out += (out.empty() ? "" : " ") + word;
        i = e;
    }
    return out;
}

struct TShown {
    std::string Where;
    std::string Text;
};

class TCollector {
public:
    // Names of controls whose texts are the school's data or the operator's
    // typing, by class name: their texts are not the program's.
    std::set<std::string> DataClasses;
    // Components, by name, whose texts are names rather than words: of
    // fonts, paper sizes, objects and properties of a layout.
    std::set<std::string> DataNames;
    // Whole texts the program is meant to show as they stand.
    std::set<std::string> AllowedTexts;

    void Walk(TComponent* root, const std::string& where)
    {
        Object(root, where);
        if (auto* w = DynamicCast<TWinControl>(root)) Widgets(w->Widget(), where);
    }
    void Add(const std::string& where, const std::string& text)
    {
        if (text.empty() || !Seen.insert(where + "\x01" + text).second) return;
        All.push_back({where, text});
    }
    // The texts gathered that hold words not allowed, one per line.
    std::string Latin() const
    {
        std::string out;
        for (const TShown& s : All)
            if (std::string w = LatinWords(s.Text); !w.empty() && !AllowedTexts.count(s.Text)) out += s.Where + ": \"" + s.Text + "\"\n";
        return out;
    }
    std::vector<TShown> All;

private:
    bool IsData(TObject* o, const std::string& path) const
    {
        if (auto* c = DynamicCast<TComponent>(o); c && DataNames.count(c->Name())) return true;
        for (TClass c = o->ClassType(); c; c = c->Parent)
            if (DataClasses.count(c->Name)) return true;
        return false;
    }
    static std::string NameOf(TObject* o, const std::string& fallback)
    {
        if (auto* c = DynamicCast<TComponent>(o); c && !c->Name().empty()) return c->Name();
        return fallback;
    }
    void Object(TObject* o, const std::string& path)
    {
        if (!o || !Visited.insert(o).second) return;
        if (IsData(o, path)) return;
        static const std::set<std::string> textProps{"Caption", "Hint", "Title", "DisplayLabel", "Filter",
                                                     "EditLabel", "TextHint", "DisplayText"};
        static const std::set<std::string> listProps{"Items", "Tabs", "Strings"};
        for (PPropInfo p : GetPropList(o)) {
            if ((p->Kind == tkString || p->Kind == tkLString || p->Kind == tkWString) && p->GetStr) {
                if (textProps.count(p->Name)) Add(path + "." + p->Name, p->GetStr(o));
            } else if (p->Kind == tkClass && p->GetObj) {
                TObject* v = nullptr;
                try {
                    v = p->GetObj(o);
                } catch (...) {
                    continue;
                }
                if (!v || DynamicCast<TComponent>(v)) continue;
                if (auto* s = DynamicCast<TStrings>(v)) {
                    if (listProps.count(p->Name))
                        for (int i = 0; i < s->Count() && i < 200; ++i) Add(path + "." + p->Name, s->Strings(i));
                } else if (auto* c = DynamicCast<TCollection>(v)) {
                    for (int i = 0; i < c->Count() && i < 200; ++i)
                        Object(c->Items(i), path + "." + p->Name + "[" + std::to_string(i) + "]");
                } else {
                    Object(v, path + "." + p->Name);
                }
            }
        }
        if (auto* m = DynamicCast<TMenuItem>(o))
            for (int i = 0; i < m->Count(); ++i) Object(m->Items(i), path + "/" + NameOf(m->Items(i), std::to_string(i)));
        if (auto* m = DynamicCast<TMenu>(o)) Object(m->Items(), path);
        if (auto* c = DynamicCast<TControl>(o); c && c->PopupMenu()) Object(c->PopupMenu(), path + ".PopupMenu");
        if (auto* w = DynamicCast<TWinControl>(o))
            for (int i = 0; i < w->ControlCount(); ++i)
                Object(w->Controls(i), path + "." + NameOf(w->Controls(i), "#" + std::to_string(i)));
        if (auto* c = DynamicCast<TComponent>(o))
            for (int i = 0; i < c->ComponentCount(); ++i)
                Object(c->Components(i), path + "." + NameOf(c->Components(i), "#" + std::to_string(i)));
    }
    static std::string Str(const QString& s) { return s.toStdString(); }
    void Widgets(QWidget* w, const std::string& where)
    {
        if (!w) return;
        std::vector<QWidget*> all{w};
        for (QWidget* c : w->findChildren<QWidget*>()) all.push_back(c);
        for (QWidget* c : all) {
            std::string at = where + "|" + c->metaObject()->className();
            if (c->isWindow()) Add(at, Str(c->windowTitle()));
            Add(at + ".toolTip", Str(c->toolTip()));
            if (auto* l = qobject_cast<QLabel*>(c)) Add(at, Str(l->text()));
            if (auto* b = qobject_cast<QAbstractButton*>(c)) Add(at, Str(b->text()));
            if (auto* g = qobject_cast<QGroupBox*>(c)) Add(at, Str(g->title()));
            if (auto* e = qobject_cast<QLineEdit*>(c)) Add(at + ".placeholder", Str(e->placeholderText()));
            if (auto* t = qobject_cast<QTabBar*>(c))
                for (int i = 0; i < t->count(); ++i) Add(at, Str(t->tabText(i)));
            if (auto* h = qobject_cast<QHeaderView*>(c); h && h->model())
                for (int i = 0; i < h->count() && i < 100; ++i)
                    Add(at, Str(h->model()->headerData(i, h->orientation()).toString()));
            if (auto* m = qobject_cast<QMenu*>(c))
                for (QAction* a : m->actions()) Add(at, Str(a->text()));
        }
    }
    std::set<TObject*> Visited;
    std::set<std::string> Seen;
};

}  // namespace ShownTexts
