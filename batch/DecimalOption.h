// Whole-number options read in decimal: "010" is ten, never an octal eight.
#pragma once

#include <CLI/CLI.hpp>

#include <charconv>
#include <limits>
#include <string>

// Adds an option that stores a whole decimal number in value (which keeps its default when the
// option is absent). A text that is not one, leading zeros allowed, or a number below minimum is a
// usage error.
template <typename T>
CLI::Option* AddDecimalOption(CLI::App& cmd, const std::string& name, T& value,
                              const std::string& description,
                              T minimum = std::numeric_limits<T>::lowest()) {
    return cmd
        .add_option_function<std::string>(
            name,
            [&value, name, minimum](const std::string& text) {
                T parsed{};
                const char* last = text.data() + text.size();
                const auto [end, error] = std::from_chars(text.data(), last, parsed);
                if (error != std::errc() || end != last)
                    throw CLI::ValidationError(name,
                                               "'" + text + "' is not a whole decimal number");
                if (parsed < minimum)
                    throw CLI::ValidationError(name, "'" + text + "' is below " +
                                                         std::to_string(minimum));
                value = parsed;
            },
            description)
        ->type_name("INT");
}
