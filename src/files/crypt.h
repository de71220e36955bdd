// The file cipher of CRYPT-mode buffers.
#pragma once

// Prepares the cipher for a file operation on the current buffer: TRUE, or the status of
// a refusal, before the file is opened.
int resetkey();
