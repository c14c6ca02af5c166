#pragma once
// A call of the database engine the library opened: the database layer binds the engine at its
// first use, so it is loaded by then; tests take their calls from it rather than link a second
// copy. Null when the engine is not loaded or lacks the name.
void* DatabaseEngineSymbol(const char* name);
