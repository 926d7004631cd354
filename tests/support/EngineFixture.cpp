#include "support/EngineFixture.hpp"
