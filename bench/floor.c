/* floor FILE: the disk's own cost of what Kelvo does to a hand-over file, as a reference for
 * bench/compare.sh. It reads FILE whole, writes its bytes to a temporary file beside it, hands
 * that to the disk (fsync) and moves it over FILE: the same system calls a result takes, with
 * no work on the bytes. Linked statically, so that the start of the process is as small as it
 * gets. Exit 0 when FILE was replaced, 1 otherwise (the reason on stderr). */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int fail(const char* what, const char* name) {
  fprintf(stderr, "floor: %s %s: %s\n", what, name, strerror(errno));
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: floor FILE\n");
    return 2;
  }
  const char* file = argv[1];
  const int in = open(file, O_RDONLY);
  if (in < 0) return fail("cannot open", file);
  struct stat st;
  if (fstat(in, &st) != 0) return fail("cannot stat", file);
  const size_t size = (size_t)st.st_size;
  char* bytes = malloc(size ? size : 1);
  if (bytes == NULL) return fail("no memory for", file);
  size_t got = 0;
  while (got < size) {
    const ssize_t r = read(in, bytes + got, size - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return fail("cannot read", file);
    got += (size_t)r;
  }
  close(in);

  const size_t n = strlen(file);
  char* temp = malloc(n + 8);
  if (temp == NULL) return fail("no memory for", file);
  memcpy(temp, file, n);
  memcpy(temp + n, ".floor", 7);
  const int out = open(temp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return fail("cannot create", temp);
  size_t put = 0;
  while (put < size) {
    const ssize_t w = write(out, bytes + put, size - put);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      unlink(temp);
      return fail("cannot write", temp);
    }
    put += (size_t)w;
  }
  if (fsync(out) != 0 || close(out) != 0) {
    unlink(temp);
    return fail("cannot sync", temp);
  }
  if (rename(temp, file) != 0) {
    unlink(temp);
    return fail("cannot replace", file);
  }
  free(temp);
  free(bytes);
  return 0;
}
