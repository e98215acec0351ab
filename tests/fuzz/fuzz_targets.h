// Entry functions shared by the libFuzzer targets and the corpus driver
// that runs the seed corpora as ordinary tests.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzDbase(const uint8_t* data, size_t size);
int FuzzNodrelText(const uint8_t* data, size_t size);
int FuzzNodrelExtended(const uint8_t* data, size_t size);
int FuzzNodrelFile(const uint8_t* data, size_t size);
int FuzzSettings(const uint8_t* data, size_t size);
int FuzzClipBlock(const uint8_t* data, size_t size);
int FuzzLibraryIndex(const uint8_t* data, size_t size);
int FuzzReceive(const uint8_t* data, size_t size);
