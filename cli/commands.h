// The subcommands of kerflow-cli. Each returns the process exit status:
// 0 success, 1 a failed conversion or trace, 2 a wrong command line or a
// missing file.
#pragma once

namespace kerflow {

int RunConvertCommand(int argc, char** argv);  // argv[0] is "convert"
int RunTraceCommand(int argc, char** argv);    // argv[0] is "trace"

}  // namespace kerflow
