#pragma once
// The window programs need a graphical session. Without one, Qt would end
// them with its own English lines about platform plugins and an abort; this
// says in German what is missing and where to turn instead, and ends the
// program with status 1.

// Call before the application object is made; program is the name to print.
void RequireGraphicalSession(const char* program);
