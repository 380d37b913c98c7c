// KillSwitch: crash tests need a process to die at an exact file-system call, without any
// chance to clean up, as it would on a power cut or a kill -9. Every layer that touches files
// (the file-system stand-in, the host's file classes, the production library) calls
// fileCallReached() before each such call; when the environment variable
// GXV_KILL_AT_FILE_CALL holds n, the nth of these calls in the process sends the process
// SIGKILL. With the variable unset a call costs one relaxed atomic increment.
//
// GXV_FILE_CALL_LOG, when set, names a file to which the number of calls made is written at
// exit, so that a test can tell how many kill points a run has.
#pragma once

namespace gxv_fault {

void fileCallReached();

// The number of calls counted so far in this process.
unsigned fileCallsSoFar();

}  // namespace gxv_fault
