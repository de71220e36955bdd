#include <cstdlib>

#include "core/editor.h"

int main(int argc, char** argv) { std::exit(quill_main(argc, argv)); }
