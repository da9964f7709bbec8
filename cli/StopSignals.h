#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGPIPE (a reader of the output gone) only note that the run should end; the run
// checks between chunks and cleans up on its way out. SIGXFSZ is ignored, so
// a file-size limit is an ordinary write error.
void InstallStopSignals();
// The signal that asked to stop, or 0.
int StopSignal();
