/* The stb decoders built into the fuzz targets, so the fuzzer sees (and checks) their code. */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
