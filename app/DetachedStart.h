#pragma once
// Starting another program on its own (no child of this one, so it outlives
// the window and leaves no zombie), with its arguments handed over byte for
// byte: a file name need not be valid UTF-8, which a QString could not carry.
#include <string>
#include <vector>

// The executable file of the program named: the one in folder first, else
// the one on the PATH; "" when there is none.
std::string FindProgram(const std::string& name, const std::string& folder);

// program is a path, or a name looked up on the PATH. Returns 0 when it was
// started, else the errno that stopped it (ENOENT when there is no such program).
int StartDetached(const std::string& program, const std::vector<std::string>& arguments);
