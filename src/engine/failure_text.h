// The text of a failure for the person who reads it. Running out of memory
// is said in words (what could not be done and how much memory the program
// held when it ran out), never as "std::bad_alloc"; any other exception
// keeps its own text.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace plenova {

// "not enough memory to <task> (N MB in use)"
std::string NotEnoughMemoryText(std::string_view task);

// NotEnoughMemoryText(task) for std::bad_alloc and std::length_error (a
// size beyond what can be held), else error.what().
std::string FailureText(const std::exception& error, std::string_view task);

}  // namespace plenova
