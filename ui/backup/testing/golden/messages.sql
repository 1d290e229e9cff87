INSERT OR REPLACE INTO messages (id, session_id, role, content, model, timestamp, feedback, tool_calls, draw_tab_ids) VALUES ('msg1', 's1', 'user', '第一行
第二行
第三行 '' '''' ; (x)', NULL, 1767225600000, NULL, NULL, NULL);
INSERT OR REPLACE INTO messages (id, session_id, role, content, model, timestamp, feedback, tool_calls, draw_tab_ids) VALUES ('msg2', 's1', 'assistant', 'emoji 😀🧪 	 tab', NULL, -1, NULL, NULL, NULL);