// Sorting 100,000 students' names in the locale-aware order (the Chinese
// collation): by AnsiCompareStr, by AnsiCompareText, and by AnsiSortKey
// (keys made once, then compared as bytes), against Qt's collator for
// zh_CN sorting the same names in the same run. The byte-by-byte order
// (CompareStr, GBK) is measured beside them: it was the locale-aware order
// before the collation.
#include "TextUtils.h"

#include <benchmark/benchmark.h>

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kNames = 100000;

const std::vector<std::string>& Names()
{
    // The list is built once, on the first call, and shared by every benchmark and by the Qt peer,
    // so all of them sort the same names.
    static std::vector<std::string> names = [] {
        const char* surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴",
                                  "徐", "孙", "胡", "朱", "高", "林", "何", "郭", "马", "罗"};
        const char* given[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇",
                               "艳", "杰", "娟", "涛", "明", "超", "秀兰", "霞", "平", "刚", "喆", "昊",
                               "珺", "琤", "桂英", "建华", "玉兰", "子涵"};
        // A fixed seed gives the same names on every run, so timings from different runs compare.
        std::mt19937 rng(84);
        std::vector<std::string> v;
        v.reserve(kNames);
        for (int i = 0; i < kNames; ++i) {
            std::string n = surnames[rng() % std::size(surnames)];
            n += given[rng() % std::size(given)];
            // About half the names get a second given part, so names run from two to five
            // characters.
            if (rng() % 2) n += given[rng() % std::size(given)];
            // About one name in fifty gets a Latin prefix, capitalised or not, so the orders also
            // meet mixed scripts and letter case.
            if (rng() % 50 == 0) n = (rng() % 2 ? "Lily " : "amy ") + n;
            v.push_back(std::move(n));
        }
        return v;
    }();
    return names;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void Report(benchmark::State& state, double seconds);

// Only std::sort is timed, by its own clock as well as the library's: copying the views is paused,
// and the summed seconds go to Report. The views point into the shared strings, so no name is
// copied.
template <class Less> void SortNames(benchmark::State& state, Less less)
{
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string_view> v(Names().begin(), Names().end());
        state.ResumeTiming();
        const auto t0 = Clock::now();
        std::sort(v.begin(), v.end(), less);
        total += Seconds(t0);
        benchmark::DoNotOptimize(v.data());
    }
    Report(state, total);
}

// Qt's collator over the same names, the peer: seconds for one sort.
double PeerSeconds()
{
    std::vector<QString> q;
    q.reserve(Names().size());
    for (const std::string& s : Names()) q.push_back(QString::fromStdString(s));
    QCollator c{QLocale(QLocale::Chinese, QLocale::China)};
    double best = 1e9;
    // Best of three sorts, each on a fresh copy, since sorting the already sorted vector would not
    // measure the same work.
    for (int i = 0; i < 3; ++i) {
        std::vector<QString> v = q;
        const auto t0 = Clock::now();
        std::sort(v.begin(), v.end(), [&](const QString& a, const QString& b) { return c.compare(a, b) < 0; });
        best = std::min(best, Seconds(t0));
    }
    return best;
}

// The sort's time against the peer's (below 1: faster than Qt's collator).
void Report(benchmark::State& state, double seconds)
{
    // The peer is timed once per process, on the first Report call, and reused by every benchmark.
    static const double peer = PeerSeconds();
    state.counters["peer_ms"] = peer * 1000;
    // Mean seconds per iteration over the peer's: 0.12 s summed over 3 iterations is 0.04 s, which
    // against a 0.05 s peer gives 0.8.
    if (state.iterations() > 0) state.counters["vs_peer"] = seconds / double(state.iterations()) / peer;
}

void BM_SortByAnsiCompareStr(benchmark::State& state)
{
    SortNames(state, [](std::string_view a, std::string_view b) { return AnsiCompareStr(a, b) < 0; });
}

void BM_SortByAnsiCompareText(benchmark::State& state)
{
    SortNames(state, [](std::string_view a, std::string_view b) { return AnsiCompareText(a, b) < 0; });
}

void BM_SortByAnsiSortKey(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        // Making the keys is timed along with the sort, so the figure compares with the direct
        // comparisons.
        const auto t0 = Clock::now();
        std::vector<std::pair<std::string, int>> keyed;
        keyed.reserve(Names().size());
        // The index breaks ties between equal keys, so the order of the pairs is fixed.
        for (size_t i = 0; i < Names().size(); ++i) keyed.emplace_back(AnsiSortKey(Names()[i], true), int(i));
        std::sort(keyed.begin(), keyed.end());
        total += Seconds(t0);
        benchmark::DoNotOptimize(keyed.data());
    }
    Report(state, total);
}

void BM_SortByCompareStrGbk(benchmark::State& state)
{
    SortNames(state, [](std::string_view a, std::string_view b) { return CompareStr(a, b) < 0; });
}

BENCHMARK(BM_SortByAnsiCompareStr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByAnsiCompareText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByAnsiSortKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByCompareStrGbk)->Unit(benchmark::kMillisecond);

}
