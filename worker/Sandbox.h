#pragma once
// The worker's confinement, entered before it reads any byte of a video:
// only its socket (descriptor 0) stays open; its memory, CPU time, files and
// descriptors are limited; it can gain no privileges; and a seccomp filter
// lets through only the system calls decoding makes (reading and writing the
// socket, memory, time) and ends the worker on any other (open, socket,
// execve, ptrace and the like).

// Throws std::runtime_error when a step fails: the worker then ends.
void EnterSandbox();

// Before each job: the CPU seconds it may take from now on.
void LimitCpu(unsigned seconds);
