/*
 * Keeps one process-wide questions pointer; install replaces it, and nothing here deletes either
 * object.
 */
#include "image/AVXPackageQuestions.h"

namespace {

// Null until install is called, so installed() returns null before then.
AVXPackageQuestions* g_installed = nullptr;

}  // namespace

AVXPackageQuestions* AVXPackageQuestions::installed()
{
    return g_installed;
}

void AVXPackageQuestions::install(AVXPackageQuestions* questions)
{
    g_installed = questions;
}
