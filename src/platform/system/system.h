// Inside the platform: the operating system's services that every host
// shares (system/): the process and its command line, the console, the DOS
// files on the host's file system, the installation's data, the run-time
// error stop, the kit's module files, signals. The program reaches them
// through the platform's own headers (host.h, console.h, dos_files.h,
// run_error.h); this one holds what only the hosts call.
#pragma once

namespace platform {

// SIGINT and SIGTERM become close requests: the handlers count them, and a
// host's PumpEvents hands them to the machine here.
void InstallSignalHandlers();
void TakeSignalRequests();

// The rule of every host: a second close request means the user will not
// wait for the way out, and the process ends at once with exit code 130,
// nothing of the program's shutdown run. `requests` counts the requests
// so far; a signal handler passes inSignalHandler, which skips the
// console's flush (not safe there).
void EndOnSecondCloseRequest(int requests, bool inSignalHandler = false);

}  // namespace platform
