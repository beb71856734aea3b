// The mending of a printed document's text maps lives in a module of its own
// (pdf/PdfTextMap.cpp), loaded here the first time a document is printed,
// so that the document library stays out of every program's start.
#include "QzGuiPrivate.h"

#include "TextUtils.h"

#include <QFile>

#include <dlfcn.h>

#ifndef QZ_PDF_MODULE
#error "QZ_PDF_MODULE names the module that mends the text maps (platform/gui/CMakeLists.txt)"
#endif

bool qzgui::MendPdfTextMaps(const QString& fileName, const std::string& title)
{
    using Mend = bool (*)(const char* path, const char* title);
    // Loaded once and kept: a module that cannot be loaded leaves every
    // document as written.
    static const Mend mend = []() -> Mend {
        const std::string installed = ApplicationDir() + QZ_PDF_MODULE_INSTALLED;
        void* module = dlopen(FileExists(installed) ? installed.c_str() : QZ_PDF_MODULE, RTLD_NOW | RTLD_LOCAL);
        return module ? reinterpret_cast<Mend>(dlsym(module, "QzMendPdfTextMaps")) : nullptr;
    }();
    if (!mend) return false;
    const QByteArray path = QFile::encodeName(fileName);
    return mend(path.constData(), title.c_str());
}
