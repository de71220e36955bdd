// The language of a file, from its name and its first line.
#pragma once
#include <string_view>

// "c", "cpp", "bash", "python", "json" or "make"; empty when neither the name (its
// extension, or a name such as "Makefile" or ".bashrc") nor a "#!" first line tells.
std::string_view language_for(std::string_view file_name, std::string_view first_line);
