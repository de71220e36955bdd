// Fitting the editor to the terminal's size after it changed (on_resize).
#pragma once

void fit_to_terminal();
