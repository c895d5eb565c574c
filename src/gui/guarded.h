// Exceptions must not leave a Qt slot (they would end the program): every
// action runs guarded. What escapes is logged as "Exception Message: " +
// text and not shown, except running out of memory, which is shown.
#pragma once

#include <exception>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

namespace plenova {

// Logs and, for out of memory, shows the exception that reached the window.
void ReportEscapedException(const std::exception& error, bool outOfMemory);

// Wraps a slot; the slot takes all of the signal's arguments or none.
template <class Action>
auto Guarded(Action action) {
    return [action = std::move(action)](auto&&... args) {
        try {
            if constexpr (std::is_invocable_v<const Action&, decltype(args)...>)
                action(std::forward<decltype(args)>(args)...);
            else
                action();
        } catch (const std::bad_alloc& e) {
            ReportEscapedException(e, true);
        } catch (const std::exception& e) {
            ReportEscapedException(e, false);
        }
    };
}

}  // namespace plenova
