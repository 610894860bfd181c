#pragma once

#include "io/Design.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Success when reading throws a DesignError with exactly this message and place.
::testing::AssertionResult failsWith(const std::function<draw3d::Design()>& read, const std::string& message,
                                     draw3d::DesignError::Where where, std::size_t position);
