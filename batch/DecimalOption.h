// Number options read in decimal whatever the locale: whole numbers ("010" is ten, never an octal
// eight) and reals written with ".".
#pragma once

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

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

// Adds an option that stores a real number written with "." (a leading "+" allowed, no blanks,
// no infinity or NaN) in value, which keeps its default when the option is absent. A text that is
// not one, or a number that usable refuses, is a usage error that names the option and says
// what it takes: "--tau-decay-ms: '0' is not a time in ms above 0".
inline CLI::Option* AddRealOption(CLI::App& cmd, const std::string& name, double& value,
                                  const std::string& description, bool (*usable)(double),
                                  const std::string& takes) {
    return cmd
        .add_option_function<std::string>(
            name,
            [&value, name, usable, takes](const std::string& text) {
                std::string_view digits = text;
                if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
                double parsed = 0;
                const char* last = digits.data() + digits.size();
                const auto [end, error] = std::from_chars(digits.data(), last, parsed);
                if (digits.empty() || error != std::errc() || end != last ||
                    !std::isfinite(parsed) || !usable(parsed))
                    throw CLI::ValidationError(name, "'" + text + "' is not " + takes);
                value = parsed;
            },
            description)
        ->type_name("NUMBER");
}
