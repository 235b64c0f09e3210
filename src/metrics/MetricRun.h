// What the run's wrap-up asks of the metrics.
#pragma once

namespace tarvex {

/// Whether metrics are collected in this run: the settings in force once frozen, else
/// those the first run froze.
bool metricsCollectedInRun();

} // namespace tarvex
