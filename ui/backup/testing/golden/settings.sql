INSERT OR REPLACE INTO settings (key, value) VALUES ('fontSize', '16');
INSERT OR REPLACE INTO settings (key, value) VALUES ('subjects', '["数学","物理"]');