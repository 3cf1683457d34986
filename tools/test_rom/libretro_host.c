// A libretro front end reduced to what a save-state fixture needs: it loads a core, runs a ROM
// for a number of frames with no sound or input, and writes the core's own state
// (retro_serialize) to a file, with no front end's container around it. With
// LIBRETRO_HOST_SCREEN set, it also writes the last frame the core drew, as the core drew it, to
// that file as an RGB PNG (5- and 6-bit channels widened by repeating their top bits).
//
// Usage: libretro_host CORE.so ROM OUT [FRAMES]   (default 120 frames)
#include <dlfcn.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

// The few names of the libretro API that this host calls, declared from the API's documentation.
enum {
    ENV_GET_SYSTEM_DIRECTORY = 9,
    ENV_SET_PIXEL_FORMAT = 10,
    PIXEL_0RGB1555 = 0,
    PIXEL_XRGB8888 = 1,
    PIXEL_RGB565 = 2,
    ENV_GET_SAVE_DIRECTORY = 31,
};

// Fields in the order of the libretro game-info struct, because the core reads the struct by that
// layout.
struct game_info {
    const char *path;
    const void *data;
    size_t size;
    const char *meta;
};

typedef bool (*environment_fn)(unsigned cmd, void *data);
typedef void (*video_refresh_fn)(const void *data, unsigned width, unsigned height, size_t pitch);
typedef void (*audio_sample_fn)(int16_t left, int16_t right);
typedef size_t (*audio_sample_batch_fn)(const int16_t *data, size_t frames);
typedef void (*input_poll_fn)(void);
typedef int16_t (*input_state_fn)(unsigned port, unsigned device, unsigned index, unsigned id);

// Returned for both the system and save folders; LIBRETRO_HOST_DIR replaces it in main.
static const char *scratch_dir = ".";
// Stays 0RGB1555 until the core sets a format through environment; video_refresh reads it for each
// frame.
static unsigned pixel_format = PIXEL_0RGB1555;

// The last frame, 8-bit red, green and blue.
static unsigned char *frame;
static unsigned frame_width, frame_height;

// Every request but the folders and the pixel format is refused, so the core keeps its defaults.
static bool environment(unsigned cmd, void *data) {
    switch (cmd) {
        case ENV_GET_SYSTEM_DIRECTORY:
        case ENV_GET_SAVE_DIRECTORY:
            *(const char **)data = scratch_dir;
            return true;
        case ENV_SET_PIXEL_FORMAT:
            pixel_format = *(const unsigned *)data;
            // Accepted only for the three formats declared above.
            return pixel_format <= PIXEL_RGB565;
        default:
            return false;
    }
}

static unsigned widen(unsigned value, unsigned bits) {
    // Copies the value's top bits into the low bits it gains, so the full range maps to 0–255.
    // With 5 bits, 31 gives 248|7 = 255; with 6 bits, 63 gives 252|3 = 255; 0 stays 0.
    return (value << (8 - bits)) | (value >> (2 * bits - 8));
}

// A duplicated frame (no data) leaves the last one as it is.
static void video_refresh(const void *data, unsigned width, unsigned height, size_t pitch) {
    if (!data) return;
    free(frame);
    // Reallocated on every drawn frame at 3 bytes a pixel, because the size can change between
    // frames; the program exits if allocation fails.
    frame = malloc((size_t)width * height * 3);
    if (!frame) exit(1);
    frame_width = width;
    frame_height = height;
    for (unsigned y = 0; y < height; y++) {
        // pitch counts bytes per row and can exceed width times the pixel size, so rows are found
        // by pitch.
        const unsigned char *row = (const unsigned char *)data + y * pitch;
        for (unsigned x = 0; x < width; x++) {
            unsigned char *out = frame + ((size_t)y * width + x) * 3;
            if (pixel_format == PIXEL_XRGB8888) {
                uint32_t p;
                // memcpy avoids an unaligned read and takes the pixel in host byte order, as the
                // core wrote it.
                memcpy(&p, row + x * 4, 4);
                out[0] = p >> 16;
                out[1] = p >> 8;
                out[2] = p;
            } else {
                uint16_t p;
                memcpy(&p, row + x * 2, 2);
                if (pixel_format == PIXEL_RGB565) {
                    // Red in the top 5 bits, green in the middle 6, blue in the low 5.
                    out[0] = widen(p >> 11, 5);
                    out[1] = widen((p >> 5) & 63, 6);
                    out[2] = widen(p & 31, 5);
                } else {
                    // The top bit is ignored.
                    out[0] = widen((p >> 10) & 31, 5);
                    out[1] = widen((p >> 5) & 31, 5);
                    out[2] = widen(p & 31, 5);
                }
            }
        }
    }
}

static void put32(unsigned char *at, uint32_t value) {
    // Big-endian, as PNG stores its integers.
    at[0] = value >> 24;
    at[1] = value >> 16;
    at[2] = value >> 8;
    at[3] = value;
}

static void write_chunk(FILE *out, const char *type, const unsigned char *data, uint32_t size) {
    unsigned char head[8];
    put32(head, size);
    memcpy(head + 4, type, 4);
    // The CRC covers the chunk type and data but not the length, so it is seeded with the four
    // type bytes.
    uint32_t crc = crc32(crc32(0, head + 4, 4), data, size);
    unsigned char tail[4];
    put32(tail, crc);
    fwrite(head, 1, 8, out);
    fwrite(data, 1, size, out);
    fwrite(tail, 1, 4, out);
}

static int write_png(const char *path) {
    if (!frame) {
        fprintf(stderr, "libretro_host: the core drew no frame\n");
        return 1;
    }
    // Each scanline is prefixed with filter byte 0 (none). For example, a 320-pixel row takes 961
    // bytes.
    const size_t row = (size_t)frame_width * 3 + 1;
    const size_t raw_size = row * frame_height;
    unsigned char *raw = malloc(raw_size);
    // compressBound gives zlib's worst-case size, so compress2 has room; compress2 then sets
    // packed_size to the real length.
    uLongf packed_size = compressBound(raw_size);
    unsigned char *packed = malloc(packed_size);
    if (!raw || !packed) return 1;
    for (unsigned y = 0; y < frame_height; y++) {
        raw[y * row] = 0;
        memcpy(raw + y * row + 1, frame + (size_t)y * frame_width * 3, row - 1);
    }
    if (compress2(packed, &packed_size, raw, raw_size, 9) != Z_OK) return 1;
    // Width, height, bit depth 8, colour type 2; compression, filter and interlace stay 0.
    unsigned char header[13] = {0};
    put32(header, frame_width);
    put32(header + 4, frame_height);
    header[8] = 8;  // bits per channel
    header[9] = 2;  // RGB
    FILE *out = fopen(path, "wb");
    if (!out) {
        perror(path);
        return 1;
    }
    // The fixed eight-byte PNG signature.
    fwrite("\x89PNG\r\n\x1a\n", 1, 8, out);
    write_chunk(out, "IHDR", header, sizeof header);
    write_chunk(out, "IDAT", packed, (uint32_t)packed_size);
    write_chunk(out, "IEND", NULL, 0);
    free(raw);
    free(packed);
    return fclose(out) == 0 ? 0 : 1;
}

static void audio_sample(int16_t left, int16_t right) {
    (void)left;
    (void)right;
}

static size_t audio_sample_batch(const int16_t *data, size_t frames) {
    (void)data;
    return frames;
}

static void input_poll(void) {}

static int16_t input_state(unsigned port, unsigned device, unsigned index, unsigned id) {
    (void)port;
    (void)device;
    (void)index;
    (void)id;
    return 0;
}

static void *symbol(void *core, const char *name) {
    // The program exits when the core lacks a required entry point, so callers never receive null.
    void *address = dlsym(core, name);
    if (!address) {
        fprintf(stderr, "libretro_host: the core has no %s\n", name);
        exit(1);
    }
    return address;
}

static unsigned char *read_file(const char *path, size_t *size) {
    FILE *file = fopen(path, "rb");
    if (!file) {
        perror(path);
        exit(1);
    }
    fseek(file, 0, SEEK_END);
    long length = ftell(file);
    fseek(file, 0, SEEK_SET);
    // At least one byte is allocated, so an empty file still gets a buffer.
    unsigned char *bytes = malloc(length > 0 ? (size_t)length : 1);
    if (!bytes || length < 0 || fread(bytes, 1, (size_t)length, file) != (size_t)length) {
        fprintf(stderr, "libretro_host: cannot read %s\n", path);
        exit(1);
    }
    fclose(file);
    *size = (size_t)length;
    return bytes;
}

int main(int argc, char **argv) {
    if (argc < 4 || argc > 5) {
        fprintf(stderr, "usage: %s CORE.so ROM OUT [FRAMES]\n", argv[0]);
        return 2;
    }
    // atoi yields 0 for text that is not a number, and then retro_run is never called.
    const int frames = argc == 5 ? atoi(argv[4]) : 120;
    const char *dir = getenv("LIBRETRO_HOST_DIR");
    if (dir) scratch_dir = dir;

    // RTLD_NOW resolves every symbol at load, so a core with unresolved symbols fails here and not
    // in the middle of a run.
    void *core = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!core) {
        fprintf(stderr, "libretro_host: %s\n", dlerror());
        return 1;
    }
    ((void (*)(environment_fn))symbol(core, "retro_set_environment"))(environment);
    ((void (*)(video_refresh_fn))symbol(core, "retro_set_video_refresh"))(video_refresh);
    ((void (*)(audio_sample_fn))symbol(core, "retro_set_audio_sample"))(audio_sample);
    ((void (*)(audio_sample_batch_fn))symbol(core, "retro_set_audio_sample_batch"))(
        audio_sample_batch);
    ((void (*)(input_poll_fn))symbol(core, "retro_set_input_poll"))(input_poll);
    ((void (*)(input_state_fn))symbol(core, "retro_set_input_state"))(input_state);
    ((void (*)(void))symbol(core, "retro_init"))();

    // The core gets both the path and the file's bytes.
    struct game_info game = {argv[2], NULL, 0, NULL};
    game.data = read_file(argv[2], &game.size);
    if (!((bool (*)(const struct game_info *))symbol(core, "retro_load_game"))(&game)) {
        fprintf(stderr, "libretro_host: the core refused %s\n", argv[2]);
        return 1;
    }

    void (*run)(void) = (void (*)(void))symbol(core, "retro_run");
    for (int i = 0; i < frames; i++) run();

    const size_t size = ((size_t(*)(void))symbol(core, "retro_serialize_size"))();
    // A reported size of zero counts as failure; calloc gets at least one byte.
    unsigned char *state = calloc(size ? size : 1, 1);
    if (!size || !state ||
        !((bool (*)(void *, size_t))symbol(core, "retro_serialize"))(state, size)) {
        fprintf(stderr, "libretro_host: the core wrote no state\n");
        return 1;
    }
    FILE *out = fopen(argv[3], "wb");
    if (!out || fwrite(state, 1, size, out) != size || fclose(out) != 0) {
        perror(argv[3]);
        return 1;
    }

    // The screen is written only after the state file, and only when LIBRETRO_HOST_SCREEN is set.
    const char *screen = getenv("LIBRETRO_HOST_SCREEN");
    if (screen && write_png(screen) != 0) return 1;

    ((void (*)(void))symbol(core, "retro_unload_game"))();
    ((void (*)(void))symbol(core, "retro_deinit"))();
    free(state);
    free((void *)game.data);
    return 0;
}
