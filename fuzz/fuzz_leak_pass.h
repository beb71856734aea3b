// Shared by the harnesses of the report engine and the script library.
#pragma once

#include <vector>

// The script library remembers every object a script was handed (a freed one
// met again in a list then reads as freed), and the sanitizer's quarantine
// keeps freed addresses from coming back, so most inputs that give a script an
// object end with a few more blocks than they began with. libFuzzer then runs
// such an input a second time and scans the whole heap for leaks after it,
// nine tenths of each input's time, until it gives that up by itself after a
// thousand inputs. Called from LLVMFuzzerInitialize, before libFuzzer reads
// its flags: the pass after each input is left out from the start. The leak
// scan at the end of the run stays, and a -detect_leaks=1 given on the command
// line comes later and still wins.
inline void WithoutLeakPassPerInput(int* argc, char*** argv)
{
    static std::vector<char*> args;
    static char flag[] = "-detect_leaks=0";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), flag);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
}
