#pragma once

// From now on SIGINT, SIGTERM and SIGHUP remove every temporary file that an
// unfinished write has made and end the process with 128 plus the signal's
// number; a write that passes the largest file size allowed fails as any
// other write does. A thread waits for the signals; when none can be
// started, a signal handler does the same. On Windows Ctrl+C, Ctrl+Break,
// closing the console, logging off and shutting down do the same.
void removeTemporaryFilesOnInterrupt();
