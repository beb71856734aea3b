// The stored layouts of fuzz_report_prepare, prepared the same way, with the
// stored layout brought back after the run when the layout asks for it, and
// every prepared page up to the fourth drawn. Slower than fuzz_report_prepare;
// tools/fuzz runs it for a share of the time, from that fuzzer's seeds and
// corpus.
#include "fuzz_report_prepare.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartReportFuzzer(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadAndPrepare(data, size, {/*RestoreLayout=*/true, /*DrawPages=*/true});
    return 0;
}
