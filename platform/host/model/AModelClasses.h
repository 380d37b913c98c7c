// The object classes a document can hold without any module: registered by name so that a
// document read back can make them. Safe to call any number of times.
#pragma once

void registerModelClasses();
