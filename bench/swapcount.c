/* Counts a program's buffer swaps, for comparing frame rates of programs we cannot change:
 *
 *   SWAPCOUNT_OUT=FILE LD_PRELOAD=.../libswapcount.so PROGRAM ...
 *
 * Every eglSwapBuffers, glXSwapBuffers and SDL_GL_SwapWindow the program calls is counted (a program that looks
 * the swap up itself, through dlsym or GetProcAddress, is not seen; SDL does that for the GL one, so for SDL
 * programs its own swap call is the one counted). On SIGUSR1, and at exit, one line is appended to FILE:
 *
 *   swaps COUNT NANOSECONDS
 *
 * with the monotonic clock's reading, so whoever samples twice gets frames and seconds between the samples. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static atomic_long swaps;

/* Decimal digits of v at the end of buf; returns where they start. */
static char* digits(char* end, long long v) {
  char* p = end;
  if (v < 0) v = 0;
  do {
    *--p = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  return p;
}

/* Signal-safe: only open, write, close and clock_gettime. */
static void report(void) {
  const char* path = getenv("SWAPCOUNT_OUT");
  if (!path || !*path) return;
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  char line[96], num[24];
  size_t n = 0;
  const char* head = "swaps ";
  memcpy(line, head, 6);
  n = 6;
  char* d = digits(num + sizeof num, atomic_load(&swaps));
  size_t len = (size_t)(num + sizeof num - d);
  memcpy(line + n, d, len);
  n += len;
  line[n++] = ' ';
  d = digits(num + sizeof num, (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
  len = (size_t)(num + sizeof num - d);
  memcpy(line + n, d, len);
  n += len;
  line[n++] = '\n';
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t w = write(fd, line, n);
  (void)w;
  close(fd);
}

static void onSample(int sig) {
  (void)sig;
  int saved = errno;
  report();
  errno = saved;
}

__attribute__((constructor)) static void start(void) {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = onSample;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGUSR1, &sa, NULL);
}

__attribute__((destructor)) static void stop(void) {
  report();
}

/* The wrapped calls: count, then hand on to the real one. */
typedef unsigned int (*EglSwap)(void*, void*);
typedef void (*GlxSwap)(void*, unsigned long);
typedef void (*SdlSwap)(void*);

unsigned int eglSwapBuffers(void* display, void* surface) {
  static EglSwap real;
  if (!real) real = (EglSwap)dlsym(RTLD_NEXT, "eglSwapBuffers");
  atomic_fetch_add(&swaps, 1);
  return real ? real(display, surface) : 0;
}

void glXSwapBuffers(void* display, unsigned long drawable) {
  static GlxSwap real;
  if (!real) real = (GlxSwap)dlsym(RTLD_NEXT, "glXSwapBuffers");
  atomic_fetch_add(&swaps, 1);
  if (real) real(display, drawable);
}

void SDL_GL_SwapWindow(void* window) {
  static SdlSwap real;
  if (!real) real = (SdlSwap)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  atomic_fetch_add(&swaps, 1);
  if (real) real(window);
}
