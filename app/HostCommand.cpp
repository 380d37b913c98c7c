/*
 * Reports whether the command line chose this subcommand; false before addTo.
 */
#include "HostCommand.h"

#include <CLI/CLI.hpp>

bool HostCommand::wasChosen() const
{
    return m_command && m_command->parsed();
}
