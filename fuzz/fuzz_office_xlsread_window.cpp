// The workbook reader's whole path for every input (fuzz_office_xlsread.h):
// the reader forks its own child, which parses the file and ends, quietly
// when the library breaks on it. A fork of a fuzzer costs far more than the
// parse, so this is the slow partner of fuzz_office_xlsread.
#include "fuzz_office_xlsread.h"

// The library overruns a buffer of its own on many damaged workbooks: the
// child that parses one stops with the sanitizers' report, unseen, and
// naming the report's frames (a symbolizer started for each) cost far more
// than the parse. Frames stay addresses here; to name them, run the input
// again with ASAN_OPTIONS=symbolize=1, which overrides this.
extern "C" const char* __asan_default_options() { return "symbolize=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& file = FuzzXlsRead::WriteWorkbook(data, size);
    std::unique_ptr<TXlsReader> reader;
    try {
        reader = std::make_unique<TXlsReader>(file);
    } catch (const EXlsReadError&) {
    }
    FuzzXlsRead::ReadAll(std::move(reader), file);
    return 0;
}
