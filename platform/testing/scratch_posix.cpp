/*
 * Sets name to value, replacing any old value, or removes it when value is null.
 */
#include "platform/testing/scratch.h"

#include <stdlib.h>

void SetEnvironment(const char* name, const char* value) {
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
}
