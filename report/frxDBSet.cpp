/*
 * Adapts a TDataSet, reached directly or through a TDataSource, to the report engine's data set
 * interface. Initialize hooks the data set's AfterOpen so its fields are rebound each time it
 * opens, and Finalize restores the earlier handler, returns to a saved bookmark and may close the
 * data set. While a run is active, navigation and read methods call Open the first time they are
 * used. Open opens the data set, saves a bookmark when the range starts or ends at the current
 * row, and binds the listed field names to TField pointers. Reads then go through that name list,
 * helped by a cache keyed by the name as it was asked.
 */
#include "frxDBSet.h"

#include "DB.h"
#include "StringLists.h"
#include "Streams.h"
#include "SysUtils.h"
#include "frxRes.h"

QZ_CLASS_IMPL(TfrxDBDataset, TfrxCustomDBDataSet)

TfrxDBDataset::TfrxDBDataset(TComponent* owner) : TfrxCustomDBDataSet(owner) {}

TfrxDBDataset::~TfrxDBDataset()
{
    // A run cut short must not leave the data set calling back into a freed object.
    if (TDataSet* ds = FLinked.Get()) ds->AfterOpen = FSavedAfterOpen;
}

void TfrxDBDataset::SetDataSet(TDataSet* v)
{
    FDataSet = v;
    // Only one source is in effect at a time; passing null leaves the other source untouched.
    if (v) FDataSource = nullptr;
}

void TfrxDBDataset::SetDataSource(TDataSource* v)
{
    FDataSource = v;
    if (v) FDataSet = nullptr;
}

TDataSet* TfrxDBDataset::EffectiveDataSet() const
{
    // A directly set data set wins over the one behind the data source.
    if (TDataSet* ds = FDataSet.Get()) return ds;
    if (TDataSource* src = FDataSource.Get()) return src->DataSet();
    return nullptr;
}

void TfrxDBDataset::GetFieldList(TStrings* list)
{
    list->Clear();
    TStringList* aliases = FieldAliases();
    if (aliases->Count() > 0) {
        for (int i = 0; i < aliases->Count(); ++i) {
            std::string line = (*aliases)[i];
            // Alias lines starting with '-' are skipped. For "real=alias" lines only the alias is
            // listed, so "CUST_NO=Customer" yields "Customer".
            if (!line.empty() && line[0] == '-') continue;
            size_t eq = line.find('=');
            list->Add(eq == std::string::npos ? line : line.substr(eq + 1));
        }
        return;
    }
    TDataSet* ds = EffectiveDataSet();
    if (!ds) return;
    // Errors while the data set lists its names are swallowed, which leaves whatever names were
    // already added.
    try {
        ds->GetFieldNames(list);
    } catch (const std::exception&) {
    }
}

void TfrxDBDataset::BindFields(bool raiseMissing)
{
    FFieldNames->Clear();
    // The cache holds pointers from the previous binding, so it is cleared together with the list.
    FLookup.clear();
    TDataSet* ds = EffectiveDataSet();
    if (!ds) return;
    TStringList names;
    GetFieldList(&names);
    for (int i = 0; i < names.Count(); ++i) {
        std::string real = ConvertAlias(names[i]);
        // With raiseMissing set, FieldByName throws on an absent field; otherwise the entry holds
        // null and reads report the field as missing.
        TField* f = raiseMissing ? ds->FieldByName(real) : ds->FindField(real);
        FFieldNames->AddObject(names[i], f);
    }
}

void TfrxDBDataset::Initialize()
{
    TDataSet* ds = EffectiveDataSet();
    if (!ds) throw Exception(Format(frxRes::Resources().Get("dbNotConn"), {Name()}));
    // Undo the hook on a previously linked data set before hooking the new one.
    if (TDataSet* old = FLinked.Get()) old->AfterOpen = FSavedAfterOpen;
    FLinked = ds;
    FSavedAfterOpen = ds->AfterOpen;
    // The weak reference makes the handler a no-op once this object is gone; the earlier handler
    // still runs after the rebind.
    TWeakRef<TfrxDBDataset> self(this);
    ds->AfterOpen = [self](TDataSet* d) {
        TfrxDBDataset* me = self.Get();
        if (!me) return;
        me->BindFields(true);
        if (me->FSavedAfterOpen) me->FSavedAfterOpen(d);
    };
    // These reset per-run state so that the first access in the run opens the data set.
    FAtRangeEnd = false;
    FOpened = false;
    FRunning = true;
}

void TfrxDBDataset::Finalize()
{
    FRunning = false;
    TDataSet* ds = EffectiveDataSet();
    if (!ds) return;
    // Go back to the row that Open saved.
    if (FHasBookmark) {
        try {
            if (ds->Active()) ds->GotoBookmark(FBookmark);
        } catch (const std::exception&) {
            // The row went away meanwhile: stay where the run ended.
        }
        FBookmark.clear();
        FHasBookmark = false;
    }
    if (CloseDataSource()) ds->Close();
    // Restore the handler on the data set that was hooked, which may differ from the current
    // effective one.
    if (TDataSet* linked = FLinked.Get()) linked->AfterOpen = FSavedAfterOpen;
    FLinked = nullptr;
    FSavedAfterOpen = nullptr;
}

void TfrxDBDataset::Open()
{
    if (FOpened) return;
    // This is set before opening, so it stays set even if the throw below happens.
    FOpened = true;
    TDataSet* ds = EffectiveDataSet();
    if (!ds) throw Exception(Format(frxRes::Resources().Get("dbNotConn"), {Name()}));
    ds->Open();
    // The bookmark marks the row current at open time as the range start or end.
    if (RangeBegin() == rbCurrent || RangeEnd() == reCurrent) {
        FBookmark = ds->GetBookmark();
        FHasBookmark = true;
    }
    BindFields(false);
    TfrxCustomDBDataSet::Open();
}

void TfrxDBDataset::Close()
{
    TfrxCustomDBDataSet::Close();
    FLookup.clear();
    FFieldNames->Clear();
    FBookmark.clear();
    FHasBookmark = false;
    FOpened = false;
    if (TDataSet* ds = EffectiveDataSet()) ds->Close();
}

void TfrxDBDataset::First()
{
    // The data set is opened on demand only during a run; outside a run it is used as it stands.
    if (!FOpened && FRunning) Open();
    TDataSet* ds = EffectiveDataSet();
    // When the range begins at the current row, the saved row acts as the first row.
    if (RangeBegin() == rbCurrent && FHasBookmark) ds->GotoBookmark(FBookmark);
    else ds->First();
    FAtRangeEnd = false;
    TfrxCustomDBDataSet::First();
}

void TfrxDBDataset::Next()
{
    if (!FOpened && FRunning) Open();
    TDataSet* ds = EffectiveDataSet();
    FAtRangeEnd = false;
    if (RangeEnd() == reCurrent) {
        // When the range ends at the current row, reaching the saved row stops without moving, and
        // Eof then reports the end.
        if (FHasBookmark && ds->CompareBookmarks(ds->GetBookmark(), FBookmark) == 0) {
            FAtRangeEnd = true;
            return;
        }
    }
    ds->Next();
    TfrxCustomDBDataSet::Next();
}

void TfrxDBDataset::Prior()
{
    if (!FOpened && FRunning) Open();
    EffectiveDataSet()->Prior();
    TfrxCustomDBDataSet::Prior();
}

bool TfrxDBDataset::Eof()
{
    if (!FOpened && FRunning) Open();
    TDataSet* ds = EffectiveDataSet();
    return TfrxCustomDBDataSet::Eof() || !ds || ds->Eof() || FAtRangeEnd;
}

TField* TfrxDBDataset::ListedField(const std::string& field, bool& listed) const
{
    // Text objects ask for the same names row after row: the names as asked
    // map straight to their entry; other spellings go through the list.
    auto it = FLookup.find(field);
    if (it != FLookup.end()) {
        listed = true;
        return it->second;
    }
    // On a cache miss the list is searched, and a found entry is cached under the spelling asked;
    // unlisted names are not cached, so each lookup of them searches again.
    int i = FFieldNames->IndexOf(field);
    if (i >= 0) FLookup.emplace(field, static_cast<TField*>(FFieldNames->Objects(i)));
    listed = i >= 0;
    return listed ? static_cast<TField*>(FFieldNames->Objects(i)) : nullptr;
}

void TfrxDBDataset::FieldMissing(const std::string& field, bool toErrors, std::string* text)
{
    // For field "Price" this gives the resource text, then a space, then UserName followed by
    // ."Price".
    std::string msg = frxRes::Resources().Get("dbFldNotFound") + " " + UserName() + ".\"" + field + "\"";
    if (text) *text = msg;
    if (toErrors)
        if (TfrxReport* r = LinkedReport() ? LinkedReport() : Report())
            r->Errors()->Add(r->CurObject + ": " + msg);
}

std::string TfrxDBDataset::GetDisplayText(const std::string& field)
{
    if (!FOpened && FRunning) Open();
    TDataSet* ds = EffectiveDataSet();
    // A closed data set yields a placeholder such as Orders."Name" instead of a value.
    if (!ds || !ds->Active()) return UserName() + ".\"" + field + "\"";
    // Only when nothing is bound does the code fall back to FieldByName, which throws on unknown
    // names.
    if (FFieldNames->Count() > 0) {
        bool listed = false;
        TField* f = ListedField(field, listed);
        if (f) return f->DisplayText();
        std::string text;
        FieldMissing(field, true, &text);
        return text;
    }
    return ds->FieldByName(field)->DisplayText();
}

Variant TfrxDBDataset::GetValue(const std::string& field)
{
    if (!FOpened && FRunning) Open();
    bool listed = false;
    // A listed name whose field is missing reads as a missing field.
    if (TField* f = ListedField(field, listed)) return f->Value();
    // The caller gets Null, and the error is logged.
    FieldMissing(field, true, nullptr);
    return Null();
}

std::string TfrxDBDataset::GetDisplayLabel(const std::string& field)
{
    TDataSet* ds = EffectiveDataSet();
    TField* f = ds ? ds->FindField(ConvertAlias(field)) : nullptr;
    return f ? f->DisplayLabel() : field;
}

int TfrxDBDataset::GetDisplayWidth(const std::string& field)
{
    TDataSet* ds = EffectiveDataSet();
    // 10 is the fallback width whenever nothing better is known.
    if (!ds) return 10;
    std::string real = ConvertAlias(field);
    try {
        if (TField* f = ds->FindField(real)) return f->DisplayWidth();
        TFieldDefs* defs = ds->FieldDefs();
        // Field definitions are refreshed on demand so a closed data set can still report widths.
        if (!defs->Updated()) defs->Update();
        if (TFieldDef* d = defs->Find(real)) {
            switch (d->DataType()) {
            // String types use their declared size, so a 30-character column gives 30.
            case ftString: case ftWideString: case ftFixedChar: return d->Size();
            case ftDateTime: return 20;
            case ftLargeint: return 15;
            default: break;
            }
        }
    } catch (const std::exception&) {
    }
    return 10;
}

TfrxFieldType TfrxDBDataset::GetFieldType(const std::string& field)
{
    TDataSet* ds = EffectiveDataSet();
    TField* f = ds ? ds->FindField(ConvertAlias(field)) : nullptr;
    // Unknown fields count as numeric.
    if (!f) return fftNumeric;
    switch (f->DataType()) {
    case ftString: case ftWideString: case ftFixedChar: case ftMemo: case ftGuid: return fftString;
    case ftBoolean: return fftBoolean;
    default: return fftNumeric;
    }
}

bool TfrxDBDataset::IsBlobField(const std::string& field)
{
    if (!FOpened && FRunning) Open();
    bool listed = false;
    TField* f = ListedField(field, listed);
    return f && f->IsBlob();
}

bool TfrxDBDataset::ReadField(const std::string& field, Variant& value, std::string* text)
{
    if (!FOpened && FRunning) Open();
    bool listed = false;
    TField* f = ListedField(field, listed);
    // A blob gives false without reading, leaving the caller to fetch it another way.
    if (f && f->IsBlob()) return false;
    // A missing field, or a text asked of a closed data set, goes the long
    // way, which reports and words them.
    TDataSet* ds = EffectiveDataSet();
    if (!f || (text && (!ds || !ds->Active()))) return TfrxCustomDBDataSet::ReadField(field, value, text);
    value = f->Value();
    // The text is built from the value just read, so text and value come from the same read.
    if (text) *text = f->DisplayTextOf(value);
    return true;
}

void TfrxDBDataset::AssignBlobTo(const std::string& field, TStream* stream)
{
    if (!FOpened && FRunning) Open();
    bool listed = false;
    TField* f = ListedField(field, listed);
    // An unlisted name raises a list error with index -1, while a listed name whose field is
    // missing passes through.
    if (!listed) throw EListError(Format("列表索引越界 (%d)", {-1}));
    auto* blob = DynamicCast<TBlobField>(f);
    // A field that is not a blob leaves the stream untouched.
    if (!blob) return;
    blob->SaveToStream(stream);
    // The stream is rewound so the caller reads the blob from its start.
    stream->SetPosition(0);
}
