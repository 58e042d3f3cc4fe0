/*
 * Looks scenarios up by name and reads scenario sizes from the environment, falling back to
 * built-in defaults.
 */
#include "stress/scenario.h"

#include <cstdlib>

int32_t stallTargetMs = 0;

const Scenario* FindScenario(const std::string& name) {
    for (const Scenario* scenario :
         {&connectionsScenario, &sequentialScenario, &burstsScenario, &hostileScenario,
          &idleScenario, &floodScenario, &descriptorsScenario, &exitScenario, &burstScenario,
          &crowdScenario, &multitudeScenario, &partialsScenario}) {
        if (name == scenario->name) return scenario;
    }
    return nullptr;
}

int64_t ScenarioCount(const char* name, bool full, int64_t fullCount, int64_t shortCount) {
    if (const char* value = std::getenv(name)) {
        const long long count = std::atoll(value);
        // atoll yields 0 for text that is not a number, so "abc", "0" or a negative value falls
        // back to the default.
        if (count > 0) return count;
    }
    return full ? fullCount : shortCount;
}
