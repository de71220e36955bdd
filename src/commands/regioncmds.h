// The region commands: kill, copy, change case, indent and undent, and narrowing to the
// region's lines.
#pragma once

int killregion(int f, int n);     // kill-region
int copyregion(int f, int n);     // copy-region
int lowerregion(int f, int n);    // case-region-lower
int upperregion(int f, int n);    // case-region-upper
int indent_region(int f, int n);  // indent-region
int undent_region(int f, int n);  // undent-region
int narrow(int f, int n);         // narrow-to-region
int widen(int f, int n);          // widen-from-region
