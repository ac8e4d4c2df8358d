/* Test program for the process layer. Commands run in order:
 *   --args A B ...   prints each following argument as "[A]" on its own line
 *   --out N          writes N bytes to standard output
 *   --say TEXT       writes TEXT and a newline to standard output
 *   --warn TEXT      writes TEXT and a newline to standard error
 *   --interleave N   N lines to each stream, alternating, each flushed
 *   --cwd            prints the current folder
 *   --stdin          prints "stdin N", N being the bytes read from standard input
 *   --pgid           prints "pgid G pid P"
 *   --ignore-int     ignores the interrupt signal
 *   --grandchild F   starts a grandchild in the same group that writes F when
 *                    interrupted; this process then waits for the interrupt
 *                    and for the grandchild before it exits with 130
 *   --ready          prints "ready"
 *   --sleep MS       sleeps
 *   --exit N         exits with N
 * With QV_PROCTOOL_OPENER set it acts as a document opener instead: appends
 * each argument as a line to the file QV_PROCTOOL_OPENER names and exits
 * with the code in QV_PROCTOOL_EXIT, after sleeping QV_PROCTOOL_OPENER_SLEEP
 * milliseconds when that is set. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t g_interrupted = 0;
static void OnInterrupt(int sig) { (void)sig; g_interrupted = 1; }

static void Sleep(long ms) {
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

static int Opener(const char* log, int argc, char** argv) {
    FILE* f = fopen(log, "a");
    if (!f) return 99;
    for (int i = 1; i < argc; ++i) fprintf(f, "%s\n", argv[i]);
    fclose(f);
    const char* pause = getenv("QV_PROCTOOL_OPENER_SLEEP");
    if (pause) Sleep(atol(pause));
    const char* code = getenv("QV_PROCTOOL_EXIT");
    return code ? atoi(code) : 0;
}

int main(int argc, char** argv) {
    const char* log = getenv("QV_PROCTOOL_OPENER");
    if (log) return Opener(log, argc, argv);

    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        if (!strcmp(a, "--args")) {
            for (++i; i < argc; ++i) printf("[%s]\n", argv[i]);
        } else if (!strcmp(a, "--out")) {
            long n = atol(v);
            for (long k = 0; k < n; ++k) putchar('a' + (int)(k % 26));
            ++i;
        } else if (!strcmp(a, "--say")) {
            printf("%s\n", v);
            ++i;
        } else if (!strcmp(a, "--warn")) {
            fprintf(stderr, "%s\n", v);
            ++i;
        } else if (!strcmp(a, "--interleave")) {
            int n = atoi(v);
            for (int k = 0; k < n; ++k) {
                printf("out %d\n", k);
                fflush(stdout);
                fprintf(stderr, "err %d\n", k);
            }
            ++i;
        } else if (!strcmp(a, "--cwd")) {
            char buf[4096];
            printf("%s\n", getcwd(buf, sizeof buf) ? buf : "?");
        } else if (!strcmp(a, "--stdin")) {
            long total = 0;
            char buf[512];
            ssize_t n;
            while ((n = read(0, buf, sizeof buf)) > 0) total += n;
            printf("stdin %ld\n", total);
        } else if (!strcmp(a, "--pgid")) {
            printf("pgid %ld pid %ld\n", (long)getpgrp(), (long)getpid());
        } else if (!strcmp(a, "--ignore-int")) {
            signal(SIGINT, SIG_IGN);
        } else if (!strcmp(a, "--grandchild")) {
            sigset_t block, old;
            sigemptyset(&block);
            sigaddset(&block, SIGINT);
            sigprocmask(SIG_BLOCK, &block, &old);
            signal(SIGINT, OnInterrupt);
            pid_t g = fork();
            if (g == 0) {
                while (!g_interrupted) sigsuspend(&old);
                int fd = open(v, O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0) {
                    if (write(fd, "interrupted\n", 12) < 0) _exit(2);
                    close(fd);
                }
                _exit(0);
            }
            printf("ready\n");
            fflush(stdout);
            while (!g_interrupted) sigsuspend(&old);
            waitpid(g, NULL, 0);
            return 130;
        } else if (!strcmp(a, "--ready")) {
            printf("ready\n");
        } else if (!strcmp(a, "--sleep")) {
            fflush(stdout);
            Sleep(atol(v));
            ++i;
        } else if (!strcmp(a, "--exit")) {
            fflush(stdout);
            return atoi(v);
        } else {
            fprintf(stderr, "proctool: unknown command %s\n", a);
            return 98;
        }
        fflush(stdout);
    }
    return 0;
}
