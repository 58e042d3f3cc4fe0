#include "platform/testing/scratch.h"

#include <stdlib.h>

void SetEnvironment(const char* name, const char* value) {
    // An empty value removes the variable.
    _putenv_s(name, value == nullptr ? "" : value);
}
