// Any bytes as a stored report layout, prepared on a small data set (the
// steps in fuzz_report_prepare.h). Once the layout was prepared, bringing the
// stored layout back after the run (a save and a load of the whole report)
// and drawing the prepared pages took nearly half of an input's time:
// fuzz_report_prepare_window does both, from this fuzzer's seeds and corpus;
// fuzz_report_layout saves and loads layouts and fuzz_report_prepared draws
// prepared pages of any kind.
#include "fuzz_report_prepare.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartReportFuzzer(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadAndPrepare(data, size, {/*RestoreLayout=*/false, /*DrawPages=*/false});
    return 0;
}
