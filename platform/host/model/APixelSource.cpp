/*
 * Gives the abstract pixel source its out-of-line virtual destructor.
 */
#include "host/model/APixelSource.h"

APixelSource::~APixelSource() = default;
